/*
 * Builds the PostgreSQL side of a register and decides whether a database is free for one or
 * already holds one. registerPrelude and tableSupport only return statements drawn from
 * programCode: the prelude has to run before the tables are made, a table's support after it.
 * createRegister demands a schema without tables, while inspectRegister turns away tables that are
 * not the program's and then lets its caller judge the rest. changeStamp reads the sequence that
 * the triggers raise, which is how a reader learns that something was written.
 */
#include <QSqlQuery>

#include "store/connection.h"
#include "store/errors.h"
#include "store/pgbackend.h"
#include "store/pgprogramcode.h"
#include "store/schema.h"

// What the server backend does with the register's own tables and server code: it knows the
// program's schema, which knows the backends, so it is kept apart from the engine's words.
namespace huji::store {

namespace {

const QString kChangeSequence = pg::changeSequence();

QStringList tablesIn(Connection& db) {
    QSqlQuery tables =
        db.run(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                              "ORDER BY tablename"));
    QStringList names;
    while (tables.next()) {
        names << tables.value(0).toString();
    }
    return names;
}

// Looks one way only: a table of the program's that is absent goes unreported here, and
// inspectRegister leaves that to isRegister.
QStringList foreignTables(const QStringList& tables) {
    QStringList known;
    for (RegisterTable table : registerTables()) {
        known << tableName(table);
    }
    QStringList foreign;
    for (const QString& table : tables) {
        if (!known.contains(table)) {
            foreign << table;
        }
    }
    return foreign;
}

}  // namespace

QStringList PgBackend::registerPrelude() const {
    // CREATE SEQUENCE has no IF NOT EXISTS, so running these twice in one schema fails there.
    QStringList statements = {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
                              QStringLiteral("CREATE SEQUENCE %1").arg(kChangeSequence)};
    for (const pg::ServerFunction& function : pg::programCode().functions) {
        statements << function.createStatement();
    }
    return statements;
}

QStringList PgBackend::tableSupport(const QString& table) const {
    QStringList statements;
    for (const pg::ServerTrigger& trigger : pg::programCode().triggers) {
        if (trigger.table == table) {
            statements << trigger.createStatement();
        }
    }
    return statements;
}

// Triggers, like everything else that runs code, are compared by definition (foreignDefinitions).
QList<SchemaObject> PgBackend::schemaObjects(Connection& db) const {
    QSqlQuery rows = db.run(QStringLiteral(
        "SELECT c.relkind::text, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'f', 'v', 'm', 'i')"));
    // What this backend adds to tables of its own: the row key's index, and the pinyin indexes (their
    // definitions are compared in foreignDefinitions).
    QStringList own;
    for (RegisterTable table : registerTables()) {
        own << tableName(table) + QStringLiteral("_pkey");
    }
    for (const pg::ServerIndex& index : pg::programCode().indexes) {
        own << index.name;
    }
    QList<SchemaObject> objects;
    while (rows.next()) {
        const QString kind = rows.value(0).toString();
        const QString name = rows.value(1).toString();
        if (own.contains(name)) {
            continue;
        }
        // Ordinary, partitioned and foreign tables (r, p, f) fall through to Table; a materialized
        // view (m) counts as a View.
        const SchemaObjectKind found = kind == QLatin1String("i") ? SchemaObjectKind::Index
                                       : kind == QLatin1String("v") || kind == QLatin1String("m")
                                           ? SchemaObjectKind::View
                                           : SchemaObjectKind::Table;
        objects.append({found, name});
    }
    return objects;
}

bool PgBackend::registerMissing(const RegisterLocation& location) const {
    Connection db(*this, location, true);
    // A single table, whoever made it, is enough for false; views and sequences do not count.
    return tablesIn(db).isEmpty();
}

void PgBackend::createRegister(const RegisterLocation& location, const std::function<void(Connection&)>& fill) const {
    Connection db(*this, location);
    if (!tablesIn(db).isEmpty()) {
        throw StoreError(QStringLiteral("%1 不是空的，程序没有改动它").arg(describe(location)));
    }
    // The tables and their first rows are written in one transaction: all of them or none.
    fill(db);
}

void PgBackend::inspectRegister(const RegisterLocation& location,
                                const std::function<bool(Connection&)>& isRegister) const {
    Connection db(*this, location, true);
    const QStringList foreign = foreignTables(tablesIn(db));
    if (!foreign.isEmpty()) {
        throw StoreError(QStringLiteral("%1 中有不属于本系统的表（%2），不是本系统的户籍数据库，程序没有改动它")
                             .arg(describe(location), foreign.join(QStringLiteral("、"))));
    }
    // Foreign tables are ruled out first, so another program's database gets the message that
    // lists them, not the one about missing tables.
    if (!isRegister(db)) {
        throw StoreError(QStringLiteral("%1 缺少本系统户籍数据库的表或列，不是本系统的户籍数据库，程序没有改动它")
                             .arg(describe(location)));
    }
}

std::optional<RegisterStamp> PgBackend::changeStamp(const RegisterLocation& location) const {
    try {
        Connection db(*this, location, true);
        // A new sequence has last_value 1 with is_called false, and its first nextval leaves
        // last_value at 1 but sets is_called. The CASE turns the first state into 0 and the second
        // into 1, so even the first write changes the stamp. The oid tells apart a database
        // dropped and made again under the same name, whose count starts over.
        QSqlQuery stamp =
            db.run(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END, "
                                  "(SELECT oid FROM pg_database WHERE datname = current_database()) FROM %1")
                       .arg(kChangeSequence));
        if (!RecordExists(stamp)) {
            return std::nullopt;
        }
        return RegisterStamp{stamp.value(0).toULongLong(), stamp.value(1).toLongLong()};
    } catch (const StoreError&) {
        // A server out of reach or a missing sequence means no stamp, not an error for the caller.
        return std::nullopt;
    }
}

}  // namespace huji::store
