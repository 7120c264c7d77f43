/*
 * Reads and writes single rows of 户口表 by household number, on the connection the caller passes in.
 * Whole records go through the shared column table, so reading and inserting follow one column
 * list, while the narrow updates and deletes are written out here. No function opens a transaction
 * of its own.
 */
#include "store/households.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/columns.h"

namespace huji::store::households {

// The moved-out flag is not looked at, so a number stays taken after markMovedOut and is free only
// once its row is removed.
bool exists(Connection& db, const QString& number) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 户主姓名 FROM 户口表 WHERE 户号 = ?"), {number});
    return RecordExists(lookup);
}

void insert(Connection& db, const HouseholdRecord& household) {
    db.run(columns::households().insert(), columns::households().values(household));
}

std::optional<QString> address(Connection& db, const QString& number) {
    static const ColumnTable<HouseholdRecord> kAddress = columns::households().only({QStringLiteral("住址")});
    const std::optional<HouseholdRecord> found =
        firstFound(kAddress, db.run(kAddress.select() + QStringLiteral(" WHERE 户号 = ?"), {number}));
    // An empty optional means no such household; a household with a blank address still gives a
    // value.
    return found ? std::optional<QString>(found->address) : std::nullopt;
}

std::optional<HouseholdRecord> find(Connection& db, const QString& number) {
    return findByKey(db, columns::households(), QStringLiteral("户号"), number);
}

std::optional<HouseholdRecord> findForChange(Connection& db, const QString& number) {
    return findByKey(db, columns::households(), QStringLiteral("户号"), number, db.backend().rowLockClause());
}

void updateCategoryAndAddress(Connection& db, const QString& number, const QString& headName, const QString& category,
                              const QString& address) {
    // The head's name is part of the condition: a number that exists under another head matches no
    // row and counts as not there.
    db.change(QStringLiteral("UPDATE 户口表 SET 户别 = ?, 住址 = ? WHERE 户号 = ? AND 户主姓名 = ?"),
              {category, address, number, headName});
}

void markMovedOut(Connection& db, const QString& number) {
    db.change(QStringLiteral("UPDATE 户口表 SET 是否已迁出 = ? WHERE 户号 = ?"), {kMovedOutFlag, number});
}

void remove(Connection& db, const QString& number) {
    db.change(QStringLiteral("DELETE FROM 户口表 WHERE 户号 = ?"), {number});
}

int removeAll(Connection& db) {
    // Uses run, not change, because an empty table is no failure here: the result is then 0.
    return db.run(QStringLiteral("DELETE FROM 户口表")).numRowsAffected();
}

}  // namespace huji::store::households
