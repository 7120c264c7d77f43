/*
 * Opens administrator connections to the register's server and uses them to look up and clean up
 * roles. Both connection paths clear the user in their own copy of the settings, so the register's
 * settings stay as they were.
 */
#include "support/serverroles.h"

#include <QSqlQuery>
#include <QStringList>

#include "store/backend.h"
#include "store/backends.h"
#include "store/pgbackend.h"
#include "store/serveraccounts.h"
#include "support/fixture.h"

namespace huji::test {

const store::Backend& theServer() {
    static const store::PgBackend server;
    return server;
}

store::Connection asServerAdministrator() {
    store::RegisterSettings settings = store::registerSettings();
    settings.user.clear();
    return store::Connection(theServer(), store::locationOf(settings));
}

QString accountRole(const QString& name) {
    store::Connection db = asServerAdministrator();
    return store::serveraccounts::roleOf(db, name).value_or(QString());
}

void dropRolesOf(const QString& database) {
    store::RegisterSettings settings = store::registerSettings();
    settings.user.clear();
    // Connects through the maintenance location, since the database itself may already be gone.
    store::Connection db(theServer(), store::PgBackend::maintenanceLocation(store::locationOf(settings)));
    QSqlQuery roles = db.run(QStringLiteral("SELECT format('DROP ROLE %I', rolname) FROM pg_roles "
                                            "WHERE starts_with(rolname, ?) ORDER BY rolname DESC"),
                             {database + QLatin1Char('_')});
    QStringList statements;
    while (roles.next()) {
        statements << roles.value(0).toString();
    }
    for (const QString& statement : statements) {
        db.run(statement);
    }
}

}  // namespace huji::test
