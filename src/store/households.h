#pragma once

#include <QString>
#include <optional>

#include "store/connection.h"
#include "store/records.h"

// 户口表. Household numbers compare as whole texts, Latin letters without regard to case. Changing or
// removing one household throws StoreError when it is not there.
namespace huji::store::households {

bool exists(Connection& db, const QString& number);
void insert(Connection& db, const HouseholdRecord& household);
std::optional<QString> address(Connection& db, const QString& number);
std::optional<HouseholdRecord> find(Connection& db, const QString& number);
// The same, in a write transaction: the row stays locked against other workstations' changes until it ends.
std::optional<HouseholdRecord> findForChange(Connection& db, const QString& number);
void updateCategoryAndAddress(Connection& db, const QString& number, const QString& headName, const QString& category,
                              const QString& address);
void markMovedOut(Connection& db, const QString& number);
void remove(Connection& db, const QString& number);
// The number of rows removed.
int removeAll(Connection& db);

}  // namespace huji::store::households
