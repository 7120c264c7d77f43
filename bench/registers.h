#pragma once

#include <QString>

namespace huji::bench {

// A register of about `persons` persons in households of 3 to 5, in a temporary program directory
// that the store is pointed at. Built once per size and kept for the whole benchmark run.
// Persons' identity card numbers are "ID<n>", households "H-<n>".
QString registerWithPersons(int persons);

// The identity card number of a person in the middle of the register of that size.
QString middlePerson(int persons);

}  // namespace huji::bench
