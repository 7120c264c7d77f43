#pragma once

#include <QString>

#include "store/connection.h"
#include "store/oplog.h"
#include "store/records.h"

// Changes of the register. Each runs in one transaction together with the operator log's row that
// records it: all of it, row included, or nothing. The details are read from the rows themselves
// inside that transaction, so the log says what the register held.
namespace huji::store::operations {

using oplog::Actor;

// Which guarded key was already taken, checked in the write's own transaction so that a key another
// workstation has just taken is refused as the check refuses it; None when the operation wrote.
enum class KeyTaken { None, HouseholdNumber, IdNumber, NameInHousehold, UserName };

KeyTaken createHousehold(Connection& db, const Actor& actor, const HouseholdRecord& household,
                         const PersonRecord& head);
// A person added to a household, or moved in from elsewhere.
KeyTaken addPerson(Connection& db, const Actor& actor, const PersonRecord& person, bool movedIn);
// The household's category and address, for the row of its number and head's name.
void correctHousehold(Connection& db, const Actor& actor, const HouseholdRecord& shown, const QString& category,
                      const QString& address);
// The six correctable columns of the person's row as shown; a changed name or number must be free.
KeyTaken correctPerson(Connection& db, const Actor& actor, const PersonRecord& shown,
                       const PersonCorrection& correction);
void movePersonOut(Connection& db, const Actor& actor, const MovedOutPerson& row);
void cancelPerson(Connection& db, const Actor& actor, const QString& idNumber);
void moveHouseholdOut(Connection& db, const Actor& actor, const MovedOutHousehold& row);
void cancelHousehold(Connection& db, const Actor& actor, const QString& householdNumber);
// The clearings empty their tables and keep the log.
void clearUsers(Connection& db, const Actor& actor, const QString& adminPasswordHash);
void clearRegister(Connection& db, const Actor& actor);
void clearAll(Connection& db, const Actor& actor, const QString& adminPasswordHash);
// False, with nothing written, when an account of that name exists.
bool addUser(Connection& db, const Actor& actor, const QString& name, const QString& password);
void changePassword(Connection& db, const Actor& actor, const QString& name, const QString& newPassword);
// Deletes the account of that name whose password verifies; false, with nothing written, when there is none.
bool removeUser(Connection& db, const Actor& actor, const QString& name, const QString& password);

}  // namespace huji::store::operations
