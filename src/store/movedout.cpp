/*
 * Reads and writes the two move-out tables, one for households and one for persons, with SQL built
 * from the shared column tables. Nothing here checks for an earlier row or opens a transaction:
 * the operations make their checks first and call these functions inside their own, so a move-out
 * and its log row commit together.
 */
#include "store/movedout.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/columns.h"

namespace huji::store::movedOutHouseholds {

bool exists(Connection& db, const QString& householdNumber) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 户主姓名 FROM 户迁出表 WHERE 户号 = ?"), {householdNumber});
    return RecordExists(lookup);
}

std::optional<MovedOutHousehold> find(Connection& db, const QString& householdNumber) {
    const ColumnTable<MovedOutHousehold>& table = columns::movedOutHouseholds();
    // Newest first by row key, so the latest row is the one returned should the number have
    // several.
    return firstFound(
        table, db.run(table.select() + QStringLiteral(" WHERE 户号 = ? ORDER BY %1 DESC").arg(db.backend().rowKey()),
                      {householdNumber}));
}

void insert(Connection& db, const MovedOutHousehold& row) {
    db.run(columns::movedOutHouseholds().insert(), columns::movedOutHouseholds().values(row));
}

void remove(Connection& db, const QString& householdNumber) {
    db.run(QStringLiteral("DELETE FROM 户迁出表 WHERE 户号 = ?"), {householdNumber});
}

int removeAll(Connection& db) {
    // Qt reports -1 when the driver cannot tell the count.
    return db.run(QStringLiteral("DELETE FROM 户迁出表")).numRowsAffected();
}

}  // namespace huji::store::movedOutHouseholds

namespace huji::store::movedOutPersons {

bool exists(Connection& db, const QString& idNumber) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 姓名 FROM 人迁出表 WHERE 身份证号 = ?"), {idNumber});
    return RecordExists(lookup);
}

namespace {
// The column and the order become part of the statement's text, so callers must pass fixed names;
// only the value is bound.
QSqlQuery rowsWhere(Connection& db, const QString& column, const QString& value, const char* order) {
    return db.run(
        columns::movedOutPersons().select() +
            QStringLiteral(" WHERE %1 = ? ORDER BY %2 %3").arg(column, db.backend().rowKey(), QLatin1String(order)),
        {value});
}
}  // namespace

std::optional<MovedOutPerson> find(Connection& db, const QString& idNumber) {
    return firstFound(columns::movedOutPersons(), rowsWhere(db, QStringLiteral("身份证号"), idNumber, "DESC"));
}

QList<MovedOutPerson> ofHousehold(Connection& db, const QString& householdNumber) {
    return allFound(columns::movedOutPersons(), rowsWhere(db, QStringLiteral("户号"), householdNumber, "ASC"));
}

void insert(Connection& db, const MovedOutPerson& row) {
    db.run(columns::movedOutPersons().insert(), columns::movedOutPersons().values(row));
}

// Deletes every row of the number, older ones included, not just the one find() returns.
void remove(Connection& db, const QString& idNumber) {
    db.run(QStringLiteral("DELETE FROM 人迁出表 WHERE 身份证号 = ?"), {idNumber});
}

// Goes by the household number stored in the row, so a person's rows under another household stay.
void removeHousehold(Connection& db, const QString& householdNumber) {
    db.run(QStringLiteral("DELETE FROM 人迁出表 WHERE 户号 = ?"), {householdNumber});
}

int removeAll(Connection& db) {
    return db.run(QStringLiteral("DELETE FROM 人迁出表")).numRowsAffected();
}

}  // namespace huji::store::movedOutPersons
