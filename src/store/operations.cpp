#include "store/operations.h"

#include "store/households.h"
#include "store/movedout.h"
#include "store/persons.h"
#include "store/transaction.h"
#include "store/users.h"

namespace huji::store::operations {

namespace {
void recreateAdmin(Connection& db, const QString& adminPasswordHash) {
    users::removeAll(db);
    users::insertWithHash(db, QStringLiteral("admin"), adminPasswordHash);
}

void removeRegisterRows(Connection& db) {
    households::removeAll(db);
    persons::removeAll(db);
    movedOutHouseholds::removeAll(db);
    movedOutPersons::removeAll(db);
}
}  // namespace

void createHousehold(Connection& db, const HouseholdRecord& household, const PersonRecord& head) {
    Transaction transaction(db);
    households::insert(db, household);
    persons::insert(db, head);
    transaction.commit();
}

void movePersonOut(Connection& db, const MovedOutPerson& row) {
    Transaction transaction(db);
    movedOutPersons::insert(db, row);
    persons::markMovedOut(db, row.idNumber);
    transaction.commit();
}

void cancelPerson(Connection& db, const QString& idNumber) {
    Transaction transaction(db);
    persons::remove(db, idNumber);
    movedOutPersons::remove(db, idNumber);
    transaction.commit();
}

void moveHouseholdOut(Connection& db, const MovedOutHousehold& row) {
    Transaction transaction(db);
    persons::removeHousehold(db, row.householdNumber);
    movedOutHouseholds::insert(db, row);
    households::markMovedOut(db, row.householdNumber);
    transaction.commit();
}

void cancelHousehold(Connection& db, const QString& householdNumber) {
    Transaction transaction(db);
    persons::removeHousehold(db, householdNumber);
    movedOutPersons::removeHousehold(db, householdNumber);
    households::remove(db, householdNumber);
    movedOutHouseholds::remove(db, householdNumber);
    transaction.commit();
}

void clearUsers(Connection& db, const QString& adminPasswordHash) {
    Transaction transaction(db);
    recreateAdmin(db, adminPasswordHash);
    transaction.commit();
}

void clearRegister(Connection& db) {
    Transaction transaction(db);
    removeRegisterRows(db);
    transaction.commit();
}

void clearAll(Connection& db, const QString& adminPasswordHash) {
    Transaction transaction(db);
    recreateAdmin(db, adminPasswordHash);
    removeRegisterRows(db);
    transaction.commit();
}

}  // namespace huji::store::operations
