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

// Why an operation wrote nothing: a guarded key already taken, or a record no longer as the screen
// found it. Each is checked in the write's own transaction, with the rows it depends on locked, so
// that what another workstation has just done is refused as the screen's own check refuses it; None
// when the operation wrote.
enum class Refusal {
    None,
    HouseholdNumber,
    IdNumber,
    NameInHousehold,
    UserName,
    NoHousehold,
    HouseholdMovedOut,
    NoPerson,
    PersonMovedOut,
    PersonIsHead,
};

Refusal createHousehold(Connection& db, const Actor& actor, const HouseholdRecord& household, const PersonRecord& head);
// A person added to a household, or moved in from elsewhere. A household the screen found moved out
// may still receive persons; one that has moved out since is refused.
Refusal addPerson(Connection& db, const Actor& actor, const PersonRecord& person, bool movedIn,
                  bool householdMovedOutWhenFound);
// The household's category and address, for the row of its number and head's name.
Refusal correctHousehold(Connection& db, const Actor& actor, const HouseholdRecord& shown, const QString& category,
                         const QString& address);
// The six correctable columns of the person's row as shown; a changed name or number must be free.
Refusal correctPerson(Connection& db, const Actor& actor, const PersonRecord& shown,
                      const PersonCorrection& correction);
Refusal movePersonOut(Connection& db, const Actor& actor, const MovedOutPerson& row);
Refusal cancelPerson(Connection& db, const Actor& actor, const QString& idNumber);
Refusal moveHouseholdOut(Connection& db, const Actor& actor, const MovedOutHousehold& row);
Refusal cancelHousehold(Connection& db, const Actor& actor, const QString& householdNumber);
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
