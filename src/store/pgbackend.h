#pragma once

#include "store/backend.h"
#include "store/settings.h"

namespace huji::store {

// The register on a PostgreSQL server that several workstations share, reached through Qt's QPSQL
// driver. Text columns are citext, so Latin letters compare without regard to case while Chinese
// text compares exactly; each table has an identity column as its row key; the keys the checks
// guard are also unique indexes; a sequence that every write raises is the change stamp.
class PgBackend : public Backend {
  public:
    // The location of the register these settings name, as the other functions take it.
    static QString locationOf(const RegisterSettings& settings);
    // The same server's maintenance database "postgres", where databases are made and dropped.
    static QString maintenanceLocation(const QString& location);
    // The same server, another database.
    static QString withDatabase(const QString& location, const QString& dbname);
    // Makes or drops an empty database of that name (letters, digits and "_") on the server of the
    // location. Throws StoreError.
    static void createDatabase(const QString& location, const QString& dbname);
    static void dropDatabase(const QString& location, const QString& dbname);

    QString driverName() const override;
    bool isServer() const override { return true; }
    void configure(QSqlDatabase& db, const QString& location, bool readOnly) const override;
    QStringList sessionStatements() const override;

    QString beginWriteStatement() const override;
    QString rowLockClause() const override;
    QString chainTurnStatement() const override;
    QString beginSnapshotStatement() const override;

    QString rowKey() const override;
    QString textColumnType() const override;
    QString rowKeyColumn() const override;
    bool keepsUniqueIndexes() const override { return true; }
    QStringList registerPrelude() const override;
    QStringList tableSupport(const QString& table) const override;
    QString columnNamesStatement() const override;
    QList<SchemaObject> schemaObjects(Connection& db) const override;
    // The catalogue compared with the program's server code (pgcatalogue.cpp).
    QList<SchemaObject> foreignDefinitions(Connection& db) const override;

    QString describe(const QString& location) const override;
    bool registerMissing(const QString& location) const override;
    void createRegister(const QString& location, const std::function<void(Connection&)>& fill) const override;
    void inspectRegister(const QString& location, const std::function<bool(Connection&)>& isRegister) const override;
    std::optional<RegisterStamp> changeStamp(const QString& location) const override;

    QString reasonOf(const QSqlError& error) const override;
    bool isBusy(const QSqlError& error) const override;
    bool refusedLogin(const QSqlError& error) const override;
    bool connectionLost(void* handle) const override;
    Conflict conflictOf(const QSqlError& error) const override;
};

}  // namespace huji::store
