#pragma once

#include "rules/birthdate.h"
#include "store/records.h"

namespace huji {

// The household sheet and the household move-out record lay a household out in the same labels.
template <typename Form>
void showHouseholdLabels(Form& ui, const store::HouseholdRecord& household) {
    ui.Label3->setText(household.number);
    ui.Label7->setText(household.registrationDate);
    ui.Label11->setText(household.category);
    ui.Label16->setText(household.headName);
    ui.Label17->setText(household.address);
    ui.Label9->setText(household.moveInDate);
    ui.Label18->setText(household.moveInFrom);
}

// The person sheet and the person move-out record lay a person out in the same labels.
template <typename Form>
void showPersonLabels(Form& ui, const store::PersonRecord& person) {
    ui.Label2->setText(person.householdNumber);
    ui.Label38->setText(person.name);
    ui.Label3->setText(person.relation);
    ui.Label39->setText(person.idNumber);
    ui.Label4->setText(person.sex);
    ui.Label8->setText(person.ethnicGroup);
    ui.Label29->setText(person.nativePlace);
    const rules::BirthDate born = rules::SplitBirthDate(person.birthDate);
    ui.Label30->setText(born.year);
    ui.Label31->setText(born.month);
    ui.Label36->setText(born.day);
    ui.Label34->setText(person.birthPlace);
    ui.Label41->setText(person.education);
    ui.Label6->setText(person.maritalStatus);
    ui.Label40->setText(person.occupation);
    ui.Label43->setText(person.employer);
    ui.Label23->setText(person.moveInDate);
    ui.Label28->setText(person.moveInFrom);
}

}  // namespace huji
