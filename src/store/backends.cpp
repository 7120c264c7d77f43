/*
 * Turns the engine named in the settings into a backend and its location; both functions test the
 * same field, so one settings value gives a matching pair.
 */
#include "store/backends.h"

#include "store/paths.h"
#include "store/pgbackend.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"

namespace huji::store {

const Backend& backendOf(const RegisterSettings& settings) {
    // Built on the first call, even when SQLite is chosen, then shared, so the returned reference
    // outlives the call.
    static const PgBackend postgresql;
    if (settings.engine == RegisterSettings::Engine::Postgresql) {
        return postgresql;
    }
    return sqliteBackend();
}

RegisterLocation locationOf(const RegisterSettings& settings) {
    if (settings.engine == RegisterSettings::Engine::Postgresql) {
        return RegisterLocation(serverLocationOf(settings));
    }
    return registerPath();
}

}  // namespace huji::store
