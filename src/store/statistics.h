#pragma once

#include <QList>
#include <QString>

#include "store/connection.h"

// The register's figures, grouped by the database: what comes back is one row per distinct value,
// never one per person, so a register of a million persons hands the program a few thousand rows.
namespace huji::store::statistics {

// How many rows hold one value (or one pair of values).
struct ValueCount {
    QString value;
    QString second;
    qint64 count = 0;
    bool operator==(const ValueCount&) const = default;
};
using Counts = QList<ValueCount>;

// A column of 人口表 the persons are counted by.
enum class PersonColumn { Sex, EthnicGroup, Education, MaritalStatus };

// The dates moves are counted by.
enum class MoveDates {
    PersonMoveIns,          // 人口表.迁入日期, empty for persons who did not move in
    HouseholdMoveIns,       // 户口表.迁入日期, likewise
    PersonMoveOuts,         // 人迁出表.迁出日期
    HouseholdMoveOuts,      // 户迁出表.迁出日期
    HouseholdRegistrations  // 户口表.登记日期
};

// Persons still registered (their own 是否已迁出 not "是") by the column's value.
Counts personsBy(Connection& db, PersonColumn column);
// Persons still registered by 出生日期 (value) and 性别 (second).
Counts personsByBirthDateAndSex(Connection& db);
// Households still registered (是否已迁出 not "是") by 户别.
Counts householdsByCategory(Connection& db);
// Every row with a date given, moved out or not, by the date text.
Counts moveDates(Connection& db, MoveDates dates);

// The indexes that let the database group without reading the tables' rows; a fresh register gets
// them with its tables.
const QStringList& indexStatements();

}  // namespace huji::store::statistics
