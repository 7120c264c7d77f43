#pragma once

#include "store/records.h"

class QLabel;

namespace huji {

// The labels a household is laid out in, on the household move-out record and the household sheet alike.
struct HouseholdLabels {
    QLabel* number;
    QLabel* registrationDate;
    QLabel* category;
    QLabel* headName;
    QLabel* address;
    QLabel* moveInDate;
    QLabel* moveInFrom;
};

// The labels a person is laid out in, on the person move-out record and the person sheet alike.
struct PersonLabels {
    QLabel* householdNumber;
    QLabel* name;
    QLabel* relation;
    QLabel* idNumber;
    QLabel* sex;
    QLabel* ethnicGroup;
    QLabel* nativePlace;
    QLabel* birthYear;
    QLabel* birthMonth;
    QLabel* birthDay;
    QLabel* birthPlace;
    QLabel* education;
    QLabel* maritalStatus;
    QLabel* occupation;
    QLabel* employer;
    QLabel* moveInDate;
    QLabel* moveInFrom;
};

void showHouseholdLabels(const HouseholdLabels& labels, const store::HouseholdRecord& household);
void showPersonLabels(const PersonLabels& labels, const store::PersonRecord& person);

}  // namespace huji
