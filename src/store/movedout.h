#pragma once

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
void removeAll(Connection& db);

}  // namespace huji::store::movedOutHouseholds

// 人迁出表. A person registered again after the household moved out may have older rows;
// find() gives the latest one.
namespace huji::store::movedOutPersons {

bool exists(Connection& db, const QString& idNumber);
std::optional<MovedOutPerson> find(Connection& db, const QString& idNumber);
void insert(Connection& db, const MovedOutPerson& row);
void remove(Connection& db, const QString& idNumber);
void removeHousehold(Connection& db, const QString& householdNumber);
void removeAll(Connection& db);

}  // namespace huji::store::movedOutPersons
