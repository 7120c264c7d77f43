#pragma once

#include <QString>

#include "store/connection.h"
#include "store/records.h"

// Operations of several statements. Each runs in one transaction: all of it, or nothing.
namespace huji::store::operations {

void createHousehold(Connection& db, const HouseholdRecord& household, const PersonRecord& head);
void movePersonOut(Connection& db, const MovedOutPerson& row);
void cancelPerson(Connection& db, const QString& idNumber);
void moveHouseholdOut(Connection& db, const MovedOutHousehold& row);
void cancelHousehold(Connection& db, const QString& householdNumber);
void clearUsers(Connection& db, const QString& adminPasswordHash);
void clearRegister(Connection& db);
void clearAll(Connection& db, const QString& adminPasswordHash);

}  // namespace huji::store::operations
