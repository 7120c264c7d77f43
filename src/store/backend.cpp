/*
 * Picks the backend and location that the settings name, and holds the answers a backend gives
 * unless it overrides them. The parameterless functions read the settings on each call.
 */
#include "store/backend.h"

#include "store/paths.h"
#include "store/pgbackend.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"

namespace huji::store {

// Decides the wording of a failure in Connection::run: "select 1" counts as a read, but a leading
// space or WITH makes it a write.
bool Backend::isReadStatement(const QString& statement) const {
    return statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

void Backend::restrictSchemaCode(QSqlDatabase& /*db*/) const {}
QStringList Backend::tableSupport(const QString&) const {
    return {};
}

Conflict Backend::conflictOf(const QSqlError&) const {
    return Conflict::None;
}

const Backend& backendOf(const RegisterSettings& settings) {
    // Static because connections keep a pointer to their backend and must not outlive it.
    static const PgBackend postgresql;
    if (settings.engine == RegisterSettings::Engine::Postgresql) {
        return postgresql;
    }
    return sqliteBackend();
}

QString locationOf(const RegisterSettings& settings) {
    if (settings.engine == RegisterSettings::Engine::Postgresql) {
        return PgBackend::locationOf(settings);
    }
    return registerPath();
}

const Backend& registerBackend() {
    return backendOf(registerSettings());
}

QString registerLocation() {
    return locationOf(registerSettings());
}

QString registerDescription() {
    return registerBackend().describe(registerLocation());
}

bool registerMissing() {
    return registerBackend().registerMissing(registerLocation());
}

}  // namespace huji::store
