/*
 * Reads a person's standing and a head's household from the store.
 */
#include "rules/lookups.h"

#include "store/movedout.h"
#include "store/persons.h"

namespace huji::rules {

PersonStanding findPersonStanding(store::Connection& db, const QString& idNumber) {
    PersonStanding standing;
    standing.person = store::persons::find(db, idNumber);
    // The number goes to both lookups as given; only householdOfHead trims. An unknown person
    // leaves both parts empty.
    if (standing.person && standing.person->movedOut) {
        standing.moveOut = store::movedOutPersons::find(db, idNumber);
    }
    return standing;
}

std::optional<QString> householdOfHead(store::Connection& db, const QString& typedIdNumber) {
    return store::persons::householdOfHead(db, typedIdNumber.trimmed());
}

}  // namespace huji::rules
