#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "store/connection.h"
#include "store/records.h"

// 人口表. Identity card numbers compare without regard to Latin letter case ("x" finds "X"). Changing or
// removing one person throws StoreError when the person is not there; a household's persons may be none.
namespace huji::store::persons {

bool idExists(Connection& db, const QString& idNumber);
bool nameExistsInHousehold(Connection& db, const QString& householdNumber, const QString& name);
void insert(Connection& db, const PersonRecord& person);
// The household number of the person with this identity card number when that person is a head.
std::optional<QString> householdOfHead(Connection& db, const QString& idNumber);
std::optional<QString> householdOf(Connection& db, const QString& idNumber);
bool isHead(Connection& db, const QString& idNumber);
std::optional<PersonRecord> find(Connection& db, const QString& idNumber);
// The same, in a write transaction: the row stays locked against other workstations' changes until it ends.
std::optional<PersonRecord> findForChange(Connection& db, const QString& idNumber);
// The household's persons in the order they were registered.
QList<PersonRecord> ofHousehold(Connection& db, const QString& householdNumber);
// Changes the six correctable columns of the row found by its old name, household and old number.
void correct(Connection& db, const QString& oldName, const QString& householdNumber, const QString& oldIdNumber,
             const PersonCorrection& correction);
void markMovedOut(Connection& db, const QString& idNumber);
void remove(Connection& db, const QString& idNumber);
void removeHousehold(Connection& db, const QString& householdNumber);
// The number of rows removed.
int removeAll(Connection& db);

}  // namespace huji::store::persons
