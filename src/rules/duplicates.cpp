/*
 * Collects possible duplicates from two queries: the store's own match, then moved-out rows
 * without a person row, which are filtered here by the birth date and sex their numbers give.
 */
#include "rules/duplicates.h"

#include "rules/birthdate.h"
#include "rules/idnumber.h"

namespace huji::rules {

std::vector<store::duplicates::PossibleDuplicate> FindPossibleDuplicates(store::Connection& db,
                                                                         const store::PersonRecord& person) {
    std::vector<store::duplicates::PossibleDuplicate> found =
        store::duplicates::persons(db, person.name, person.birthDate, person.sex, person.idNumber);
    const std::optional<QDate> born = ReadBirthDate(person.birthDate);
    if (!born) {
        return found;
    }
    for (store::duplicates::PossibleDuplicate& row :
         store::duplicates::movedOutWithoutRow(db, person.name, person.idNumber)) {
        const IdNumberReading reading = readIdNumber(row.idNumber);
        const bool sameSex = person.sex.isEmpty() || reading.sex.isEmpty() || reading.sex == person.sex;
        // born holds a date here, so a reading without one never equals it and its row drops out.
        if (reading.birthDate == born && sameSex) {
            found.push_back(std::move(row));
        }
    }
    return found;
}

}  // namespace huji::rules
