#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "store/registerlocation.h"
#include "store/registerstamp.h"

class QSqlDatabase;
class QSqlError;

namespace huji::store {

class Connection;

enum class SchemaObjectKind {
    Table,
    Index,
    View,
    Trigger,
    Function,
    Rule,
    ColumnDefault,
    Column,
    Constraint,
    Policy,
    RowSecurity,
    EventTrigger,
    Other
};

// One named object of a register's schema (a column default or a column is named "table.column").
struct SchemaObject {
    SchemaObjectKind kind;
    QString name;
    bool operator==(const SchemaObject&) const = default;
};

enum class Conflict { None, DuplicateKey, Serialization };

// Everything the register's database engine does its own way. The statements of the store are
// written once; where an engine needs its own words (transactions, the order rows were written in,
// case-blind text, the catalogue, error codes) they ask the backend of their connection. A location
// names one register: the SQLite file's path, or a server's database.
class Backend {
  public:
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    virtual ~Backend() = default;

    // The Qt SQL driver of this engine.
    virtual QString driverName() const = 0;
    // Whether the register is on a server that may be away: a failed open is then no reason to stop.
    virtual bool isServer() const { return false; }
    // Points a connection not yet open at the register and sets its options. Throws StoreError when
    // the location holds nothing to open.
    virtual void configure(QSqlDatabase& db, const RegisterLocation& location, bool readOnly) const = 0;
    // Statements every connection runs once it is open, before any other.
    virtual QStringList sessionStatements() const = 0;
    // Makes a connection just opened run no code that the register itself holds beyond what the
    // program wrote (functions named in the schema, schema changes behind the engine's back). Throws
    // StoreError.
    virtual void restrictSchemaCode(QSqlDatabase& db) const;

    // Begins a transaction that takes the right to write at once, so its checks see the rows its
    // writes will land beside.
    virtual QString beginWriteStatement() const = 0;
    // Run in a write transaction before the operator log's next row is chained to its last: it makes
    // writers on other workstations wait their turn until this transaction ends (for example an
    // advisory lock held to the transaction's end on a server). Empty where beginning the write
    // transaction has already made this connection the only writer.
    virtual QString chainTurnStatement() const { return {}; }
    // Ends a look-up of rows in a write transaction so that they stay locked against other
    // connections' changes until it ends. Empty where the write transaction already excludes every
    // other writer.
    virtual QString rowLockClause() const { return {}; }
    // Begins a transaction whose reads all see the register as it was at one moment.
    virtual QString beginSnapshotStatement() const = 0;
    // Whether a statement only reads: a failure is then reported as a failed read.
    virtual bool isReadStatement(const QString& statement) const;

    // A whole-number column every table has without naming it in its columns: it tells rows apart
    // and grows in the order they were written, so the latest row sorts last and pages start at a key.
    virtual QString rowKey() const = 0;
    // The type of every register column: text whose Latin letters compare without regard to case.
    virtual QString textColumnType() const = 0;
    // The definition of the row key as a column of each table, or empty where the engine keeps one
    // of its own unasked.
    virtual QString rowKeyColumn() const { return {}; }
    // Whether the register's unique indexes are kept by the engine. Without them the checks before
    // each write keep the keys unique, which holds where one writer runs at a time.
    virtual bool keepsUniqueIndexes() const { return false; }
    // Statements a new register runs before its tables, and after each table of that name.
    virtual QStringList registerPrelude() const { return {}; }
    virtual QStringList tableSupport(const QString& table) const;
    // A look-up of one bound table name that yields the names of its columns, one a row.
    virtual QString columnNamesStatement() const = 0;
    // Every object of the register's schema but the engine's own. Throws StoreError.
    virtual QList<SchemaObject> schemaObjects(Connection& db) const = 0;
    // What could run code on the register's tables or read them besides the objects schemaObjects
    // names (functions, triggers, rules, column defaults, policies, views elsewhere), compared by
    // definition with what the program makes: those that are not the program's own, the ones that
    // act on the tables first. Empty where schemaObjects names everything of the kind. Throws StoreError.
    virtual QList<SchemaObject> foreignDefinitions(Connection& /*db*/) const { return {}; }

    // The location as the operator knows it: a file's path, or a database on a server.
    virtual QString describe(const RegisterLocation& location) const { return location.sqliteFile; }
    // True when the location holds nothing yet, so a first start makes the register there. Throws
    // StoreError when that cannot be told.
    virtual bool registerMissing(const RegisterLocation& location) const = 0;
    // Makes a register at the location: `fill` writes its tables and first rows on a connection to
    // it. The register appears complete or not at all. Throws StoreError.
    virtual void createRegister(const RegisterLocation& location,
                                const std::function<void(Connection&)>& fill) const = 0;
    // Opens the register without writing anything of its own accord and asks `isRegister` whether it
    // holds this program's tables. Throws StoreError, in the backend's words, when it cannot be read
    // or is not a register of this program.
    virtual void inspectRegister(const RegisterLocation& location,
                                 const std::function<bool(Connection&)>& isRegister) const = 0;
    // Empty when the register cannot be read.
    virtual std::optional<RegisterStamp> changeStamp(const RegisterLocation& location) const = 0;

    // The engine's reason for a failed call in plain Chinese, or its own text when it has no better
    // one; empty when it gives none.
    virtual QString reasonOf(const QSqlError& error) const = 0;
    // Whether the call failed only because another connection holds the register for the moment.
    virtual bool isBusy(const QSqlError& error) const = 0;
    // Whether the server refused the role's password (a connection that could not open).
    virtual bool refusedLogin(const QSqlError& /*error*/) const { return false; }
    // Whether the engine's handle of a connection has lost its server (a file never does).
    virtual bool connectionLost(void* /*handle*/) const { return false; }
    // Whether the call failed because another connection wrote first: a key it holds, or a change
    // that cannot be put after its own.
    virtual Conflict conflictOf(const QSqlError& error) const;
};

}  // namespace huji::store
