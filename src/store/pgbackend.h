#pragma once

#include "store/backend.h"
#include "store/settings.h"

namespace huji::store {

// What Qt's QPSQL driver is given for a server's database: the texts libpq reads, made here alone.
struct PgConnectSettings {
    QString hostName;
    // Qt's single port; -1 where it is libpq's own or a list in the options.
    int port = -1;
    QString databaseName;
    QString userName;
    QString connectOptions;
    bool operator==(const PgConnectSettings&) const = default;
};

// The register on a PostgreSQL server that several workstations share, reached through Qt's QPSQL
// driver. Text columns are citext, so Latin letters compare without regard to case while Chinese
// text compares exactly; each table has an identity column as its row key; the keys the checks
// guard are also unique indexes; a sequence that every write raises is the change stamp.
class PgBackend : public Backend {
  public:
    // The same server's maintenance database "postgres", where databases are made and dropped.
    static RegisterLocation maintenanceLocation(const RegisterLocation& location);
    // The same server, another database.
    static RegisterLocation withDatabase(const RegisterLocation& location, const QString& dbname);
    // Makes or drops an empty database of that name (letters, digits and "_") on the server of the
    // location. Throws StoreError.
    static void createDatabase(const RegisterLocation& location, const QString& dbname);
    static void dropDatabase(const RegisterLocation& location, const QString& dbname);

    // The connection's settings for Qt and libpq: the one place the location becomes their texts.
    static PgConnectSettings connectSettingsOf(const ServerLocation& server, bool readOnly);

    QString driverName() const override;
    bool isServer() const override { return true; }
    void configure(QSqlDatabase& db, const RegisterLocation& location, bool readOnly) const override;
    QStringList sessionStatements() const override;

    QString beginWriteStatement() const override;
    QString rowLockClause() const override;
    QString chainTurnStatement() const override;
    QString beginSnapshotStatement() const override;

    QString rowKey() const override;
    QString textColumnType() const override;
    QString rowKeyColumn() const override;
    bool keepsUniqueIndexes() const override { return true; }
    // The register's own tables and server code (pgregister.cpp).
    QStringList registerPrelude() const override;
    QStringList tableSupport(const QString& table) const override;
    QString columnNamesStatement() const override;
    QList<SchemaObject> schemaObjects(Connection& db) const override;
    // The catalogue compared with the program's server code (pgcatalogue.cpp).
    QList<SchemaObject> foreignDefinitions(Connection& db) const override;

    QString describe(const RegisterLocation& location) const override;
    // The register's own tables and its change sequence (pgregister.cpp).
    bool registerMissing(const RegisterLocation& location) const override;
    void createRegister(const RegisterLocation& location, const std::function<void(Connection&)>& fill) const override;
    void inspectRegister(const RegisterLocation& location,
                         const std::function<bool(Connection&)>& isRegister) const override;
    std::optional<RegisterStamp> changeStamp(const RegisterLocation& location) const override;

    QString reasonOf(const QSqlError& error) const override;
    bool isBusy(const QSqlError& error) const override;
    bool refusedLogin(const QSqlError& error) const override;
    bool connectionLost(void* handle) const override;
    Conflict conflictOf(const QSqlError& error) const override;
};

}  // namespace huji::store
