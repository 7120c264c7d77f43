#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "store/backend.h"
#include "store/pgprogramcode.h"

namespace huji::store {

class Connection;

// 证明表 in the register: its columns, keys and guards on either engine. Rows are only ever
// inserted: a SQLite file refuses a change or removal by triggers of its own, a server by a trigger
// that no role, the owner's included, passes; a server prepared for roles per operator also checks that
// each row names the operator who logged in.
namespace certificateschema {

// 操作: what a row records.
inline const QString kIssued = QStringLiteral("开具");
inline const QString kWithdrawn = QStringLiteral("撤回");

QString tableName();
// In the order the table keeps them.
QStringList columns();
// 年度 and 流水号, by which the next serial is found.
bool holdsWholeNumbers(const QString& column);

// The table, its keys and guards, on a connection inside its caller's transaction (a new register).
// Throws StoreError.
void create(Connection& db);
// Whether the register has the table yet. Throws StoreError.
bool exists(Connection& db);
// Gives a register made before certificates were issued its table, in its own transaction, where the
// connection's role may make it; a server prepared for roles per operator gains it when it is prepared
// again. False when there was nothing this connection could do. Throws StoreError.
bool addWhereMissing(Connection& db);

// Writes into a copy about to be restored every row the current register has and the copy lacks, in
// one transaction on the copy, so that a serial once printed is never given again. Throws StoreError.
void keepIssuedRows(Connection& current, Connection& copy);

// The table, its unique indexes and (on a SQLite file) its triggers, as a register lists them.
QList<SchemaObject> objects();
// What every server register holds for the table: the function and triggers that refuse changes.
const pg::ServerCode& serverCode();
// What a prepared server adds: the function and trigger that vouch for the operator of each row.
const pg::ServerCode& preparedCode();
// Preparing a server: the statements that give a register made before the table its table (run
// before the register's objects are handed to the owner), and those that hand it to the owner and grant
// operators reading and adding rows, nothing more (run after the register's own grants).
QStringList preparationTableStatements();
QString preparationGrants();

}  // namespace certificateschema

}  // namespace huji::store
