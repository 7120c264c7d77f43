/*
 * Writes household and person records into labels that the calling screen has made. Each function
 * sets every label of its struct, so an empty field also wipes the text left by the record shown
 * before. No pointer is checked, so all labels must exist before the call. Texts go in as stored,
 * except the birth date, which is split over three labels.
 */
#include "aids/recordlabels.h"

#include <QLabel>

#include "rules/birthdate.h"

namespace huji {

void showHouseholdLabels(const HouseholdLabels& labels, const store::HouseholdRecord& household) {
    labels.number->setText(household.number);
    labels.registrationDate->setText(household.registrationDate);
    labels.category->setText(household.category);
    labels.headName->setText(household.headName);
    labels.address->setText(household.address);
    labels.moveInDate->setText(household.moveInDate);
    labels.moveInFrom->setText(household.moveInFrom);
}

void showPersonLabels(const PersonLabels& labels, const store::PersonRecord& person) {
    labels.householdNumber->setText(person.householdNumber);
    labels.name->setText(person.name);
    labels.relation->setText(person.relation);
    labels.idNumber->setText(person.idNumber);
    labels.sex->setText(person.sex);
    labels.ethnicGroup->setText(person.ethnicGroup);
    labels.nativePlace->setText(person.nativePlace);
    // Split once, so the year, month and day shown come from the same stored text.
    const rules::BirthDate born = rules::splitBirthDate(person.birthDate);
    labels.birthYear->setText(born.year);
    labels.birthMonth->setText(born.month);
    labels.birthDay->setText(born.day);
    labels.birthPlace->setText(person.birthPlace);
    labels.education->setText(person.education);
    labels.maritalStatus->setText(person.maritalStatus);
    labels.occupation->setText(person.occupation);
    labels.employer->setText(person.employer);
    labels.moveInDate->setText(person.moveInDate);
    labels.moveInFrom->setText(person.moveInFrom);
}

}  // namespace huji
