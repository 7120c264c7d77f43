/*
 * Works out from the settings which backend and location the register has, and keeps that answer
 * for the whole process behind a mutex. The other functions take their part from it, and
 * OpenDatabase builds its connection from one such answer.
 */
#include "store/theregister.h"

#include <QMutex>
#include <optional>

#include "store/backend.h"
#include "store/backends.h"
#include "store/connection.h"
#include "store/paths.h"
#include "store/settings.h"

namespace huji::store {

RegisterInUse registerInUse() {
    struct Read {
        QString path;
        quint64 writes;
        RegisterInUse in;
    };
    // Handlers of several threads ask at once.
    static QMutex guard;
    static std::optional<Read> read;
    const QMutexLocker locked(&guard);
    const QString path = settingsPath();
    // The write count catches a rewrite of the same file, which the path alone would not show.
    if (!read || read->path != path || read->writes != registerSettingsWrites()) {
        const RegisterSettings settings = registerSettings();
        read = Read{path, registerSettingsWrites(), {&backendOf(settings), locationOf(settings)}};
    }
    // The copy is made while the lock is still held, so backend and location belong to the same
    // reading.
    return read->in;
}

const Backend& registerBackend() {
    return *registerInUse().backend;
}

RegisterLocation registerLocation() {
    return registerInUse().location;
}

QString registerDescription() {
    const RegisterInUse in = registerInUse();
    return in.backend->describe(in.location);
}

bool registerMissing() {
    const RegisterInUse in = registerInUse();
    return in.backend->registerMissing(in.location);
}

Connection::Connection(const RegisterLocation& location, bool readOnly)
    : Connection(registerBackend(), location, readOnly) {}

Connection OpenDatabase() {
    // The settings file is read once for both.
    const RegisterInUse in = registerInUse();
    return Connection(*in.backend, in.location);
}

}  // namespace huji::store
