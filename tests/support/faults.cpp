#include "support/faults.h"

#include <QSqlQuery>
#include <QStringList>

#include "store/connection.h"

namespace huji::test::faults {

namespace {
// Every trigger failOn makes is named so, and clearAll drops only those.
const QString kTriggerPrefix = QStringLiteral("huji_fault_");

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
    store::Connection db = store::OpenDatabase();
    const QString kind = keyword(statement);
    db.run(QStringLiteral("CREATE TRIGGER \"%1%2_%3\" BEFORE %3 ON \"%2\" BEGIN SELECT RAISE(ABORT, 'injected'); END")
               .arg(kTriggerPrefix, table, kind));
}

void clearAll() {
    store::Connection db = store::OpenDatabase();
    QStringList names;
    {
        QSqlQuery triggers = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                                   "substr(name, 1, length(?)) = ?"),
                                    {kTriggerPrefix, kTriggerPrefix});
        while (triggers.next()) {
            names << triggers.value(0).toString();
        }
    }
    for (const QString& name : names) {
        db.run(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    }
}

}  // namespace huji::test::faults
