#pragma once

#include <vector>

#include "store/connection.h"
#include "store/duplicates.h"
#include "store/records.h"

namespace huji::rules {

// Persons already in the register, moved out or not, who may be the one about to be written: the
// same name and birth date (and the same sex) under another identity card number. A moved-out row
// whose person row is gone keeps no birth date; its identity number, read by the national standard,
// gives one, and without such a number the row is not compared.
std::vector<store::duplicates::PossibleDuplicate> FindPossibleDuplicates(store::Connection& db,
                                                                         const store::PersonRecord& person);

}  // namespace huji::rules
