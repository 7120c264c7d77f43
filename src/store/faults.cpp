/*
 * Makes statements fail on purpose by putting SQLite triggers into the register and taking them
 * out again. The triggers are stored in the database, so they outlast the connection that made
 * them and stay until clearAll(), which drops every trigger it finds.
 */
#include "store/faults.h"

#include <QSqlQuery>
#include <QStringList>

#include "store/connection.h"

namespace huji::store::faults {

namespace {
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
}  // namespace

void failOn(const QString& table, Statement statement) {
    Connection db = OpenDatabase();
    const QString kind = keyword(statement);
    db.run(
        QStringLiteral("CREATE TRIGGER \"fault_%1_%2\" BEFORE %2 ON \"%1\" BEGIN SELECT RAISE(ABORT, 'injected'); END")
            .arg(table, kind));
}

void clearAll() {
    Connection db = OpenDatabase();
    QStringList names;
    {
        // The inner block destroys the query before the first drop, so sqlite_master is not being
        // read while it is changed.
        QSqlQuery triggers = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
        while (triggers.next()) {
            names << triggers.value(0).toString();
        }
    }
    for (const QString& name : names) {
        db.run(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    }
}

}  // namespace huji::store::faults
