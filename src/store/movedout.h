#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "store/connection.h"
#include "store/records.h"

// 户迁出表
namespace huji::store::movedOutHouseholds {

bool exists(Connection& db, const QString& householdNumber);
std::optional<MovedOutHousehold> find(Connection& db, const QString& householdNumber);
void insert(Connection& db, const MovedOutHousehold& row);
void remove(Connection& db, const QString& householdNumber);
// The number of rows removed.
int removeAll(Connection& db);

}  // namespace huji::store::movedOutHouseholds

// 人迁出表. A person registered again after the household moved out may have older rows;
// find() gives the latest one.
namespace huji::store::movedOutPersons {

bool exists(Connection& db, const QString& idNumber);
std::optional<MovedOutPerson> find(Connection& db, const QString& idNumber);
// The rows of persons of the household that moved out alone, in the order they were written.
QList<MovedOutPerson> ofHousehold(Connection& db, const QString& householdNumber);
void insert(Connection& db, const MovedOutPerson& row);
void remove(Connection& db, const QString& idNumber);
void removeHousehold(Connection& db, const QString& householdNumber);
// The number of rows removed.
int removeAll(Connection& db);

}  // namespace huji::store::movedOutPersons
