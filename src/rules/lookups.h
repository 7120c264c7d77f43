#pragma once

#include <QString>
#include <optional>

#include "store/connection.h"
#include "store/records.h"

namespace huji::rules {

// A person as the record and sheet screens show them. Whether the person has moved out is the person's
// own 人口表 flag: someone registered again after an earlier move-out keeps that old 人迁出表 row, so
// the latest such row (date and destination) is read only when the flag says moved out.
struct PersonStanding {
    std::optional<store::PersonRecord> person;
    std::optional<store::MovedOutPerson> moveOut;
};

PersonStanding findPersonStanding(store::Connection& db, const QString& idNumber);

// The household number of the household whose head has the typed identity card number (trimmed);
// none when nobody has that number or the person is no head.
std::optional<QString> householdOfHead(store::Connection& db, const QString& typedIdNumber);

}  // namespace huji::rules
