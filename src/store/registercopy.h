#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

#include "store/connection.h"
#include "store/schema.h"

namespace huji::store {

// Every row of a table in the order it was written, each column as stored (NULL stays NULL).
// Throws StoreError.
QList<QVariantList> tableRows(Connection& db, RegisterTable table);

// Writes the rows (each column in the table's order; an invalid value is NULL) into the table, a
// batch per statement, inside its caller's transaction. Throws StoreError.
void insertRows(Connection& db, RegisterTable table, const QList<QVariantList>& rows,
                const std::function<void(qint64 written)>& written = {});

// Writes what the program's register holds at one moment as a standalone SQLite register file at
// the destination (its tables and indexes as every SQLite register has them), which replaces the
// destination only once complete. Throws StoreError.
void snapshotRegister(const QString& destination);

// Copies the SQLite database file at the source, as it stood at one moment, to a new file at the
// destination, page by page through SQLite's online backup. The source's read lock is held for one
// step of the copy at a time (a few megabytes read), so others' changes commit between steps, and
// the copy starts again from its first page after one; a copy started over twice holds the lock to
// its end. The copy reaches the disk after the lock is let go. A failed copy removes what it wrote.
// Throws StoreError.
void backupSqliteFile(const QString& source, const QString& destination);

// How far a copy has come: rows written of all rows to copy.
using CopyProgress = std::function<void(qint64 written, qint64 total)>;

// Copies the SQLite register file at the source into the empty database of the program's server,
// in one transaction, and checks each table's row count at the end; nothing is written unless all
// of it is. Returns the number of rows copied. Throws StoreError.
qint64 copyRegisterToServer(const QString& source, const CopyProgress& progress);

}  // namespace huji::store
