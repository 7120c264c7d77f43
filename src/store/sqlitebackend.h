#pragma once

#include "store/backend.h"
#include "store/sqlitefile.h"

namespace huji::store {

// The register as one SQLite file that keeps its rollback journal, reached through Qt's QSQLITE driver.
class SqliteBackend : public Backend {
  public:
    QString driverName() const override;
    void configure(QSqlDatabase& db, const RegisterLocation& location, bool readOnly) const override;
    QStringList sessionStatements() const override;
    void restrictSchemaCode(QSqlDatabase& db) const override;

    QString beginWriteStatement() const override;
    QString beginSnapshotStatement() const override;
    bool isReadStatement(const QString& statement) const override;

    QString rowKey() const override;
    QString textColumnType() const override;
    QString columnNamesStatement() const override;
    QList<SchemaObject> schemaObjects(Connection& db) const override;

    bool registerMissing(const RegisterLocation& location) const override;
    void createRegister(const RegisterLocation& location, const std::function<void(Connection&)>& fill) const override;
    void inspectRegister(const RegisterLocation& location,
                         const std::function<bool(Connection&)>& isRegister) const override;
    // A copy is judged as it lies: never written, not even by a journal lying beside it.
    void inspectCopy(const QString& path, const std::function<bool(Connection&)>& isRegister) const;
    std::optional<RegisterStamp> changeStamp(const RegisterLocation& location) const override;

    QString reasonOf(const QSqlError& error) const override;
    bool isBusy(const QSqlError& error) const override;
};

// The one SQLite backend, for a register file whatever backend the program's register has.
const SqliteBackend& sqliteBackend();
// A result code of SQLite's own interface as the error Qt's driver would have reported, for the
// backend's reasons and busy test.
QSqlError sqliteErrorOf(int code);
// An SQLite file read as it lies on the disk: read-only, immutable, without locks or a look at a
// journal beside it.
const SqliteBackend& sqliteFileAsItLies();

}  // namespace huji::store
