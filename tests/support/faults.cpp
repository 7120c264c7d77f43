/*
 * Makes a chosen kind of statement on a chosen table fail by installing a database trigger that
 * raises an error, and drops such triggers again later. Each entry point opens its own connection
 * and picks PostgreSQL or SQLite syntax by the backend. Nothing is remembered in memory between
 * the two: clearing finds the triggers in the database's own catalog by their name prefix.
 */
#include "support/faults.h"

#include <QSqlQuery>
#include <QStringList>

#include "store/backend.h"
#include "store/connection.h"

namespace huji::test::faults {

namespace {
// Every trigger failOn makes is named so, and clearAll drops only those.
const QString kTriggerPrefix = QStringLiteral("huji_fault_");

// The word is used both in the trigger's name and after BEFORE, so it must be valid SQL as it
// stands.
QString keyword(Statement statement) {
    switch (statement) {
        case Statement::Insert:
            return QStringLiteral("INSERT");
        case Statement::Update:
            return QStringLiteral("UPDATE");
        case Statement::Delete:
            return QStringLiteral("DELETE");
    }
    return {};
}

// A trigger to drop: its name, and the table a server wants named with it.
struct Trigger {
    QString name;
    QString table;
};

QList<Trigger> faultTriggers(store::Connection& db) {
    // substr is used because LIKE would treat the underscores of the prefix as wildcards. The cast
    // of regclass to text already quotes a table name that needs it.
    QSqlQuery found = db.run(db.backend().isServer()
                                 ? QStringLiteral("SELECT tgname, tgrelid::regclass::text FROM pg_trigger "
                                                  "WHERE NOT tgisinternal AND substr(tgname, 1, length(?)) = ?")
                                 : QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger' AND "
                                                  "substr(name, 1, length(?)) = ?"),
                             {kTriggerPrefix, kTriggerPrefix});
    QList<Trigger> triggers;
    while (found.next()) {
        triggers.append({found.value(0).toString(), found.value(1).toString()});
    }
    return triggers;
}
}  // namespace

void failOn(const QString& table, Statement statement) {
    store::Connection db = store::OpenDatabase();
    const QString kind = keyword(statement);
    if (db.backend().isServer()) {
        // One function serves all faults on a server, hence OR REPLACE; clearAll leaves it in
        // place.
        db.run(QStringLiteral("CREATE OR REPLACE FUNCTION %1injected() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$BEGIN RAISE EXCEPTION 'injected'; END$$")
                   .arg(kTriggerPrefix));
        db.run(
            QStringLiteral("CREATE TRIGGER \"%1%2_%3\" BEFORE %3 ON \"%2\" FOR EACH ROW EXECUTE FUNCTION %1injected()")
                .arg(kTriggerPrefix, table, kind));
        return;
    }
    // For table T and Insert the name is huji_fault_T_INSERT, so a second call for the same pair
    // meets a name already taken. The trigger fires per row: an UPDATE or DELETE that matches no
    // row still succeeds.
    db.run(QStringLiteral("CREATE TRIGGER \"%1%2_%3\" BEFORE %3 ON \"%2\" BEGIN SELECT RAISE(ABORT, 'injected'); END")
               .arg(kTriggerPrefix, table, kind));
}

void clearAll() {
    store::Connection db = store::OpenDatabase();
    const bool server = db.backend().isServer();
    for (const Trigger& trigger : faultTriggers(db)) {
        // PostgreSQL scopes trigger names to their table and requires ON; SQLite's DROP TRIGGER
        // takes the name alone.
        db.run(server ? QStringLiteral("DROP TRIGGER \"%1\" ON %2").arg(trigger.name, trigger.table)
                      : QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger.name));
    }
}

}  // namespace huji::test::faults
