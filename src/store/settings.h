#pragma once

#include <QString>
#include <optional>

#include "store/registerlocation.h"

namespace huji::store {

// The Argon2id hash of InitialAdminPassword, kept in data/huji.ini; absent before installation.
std::optional<QString> initialAdminPasswordHash();
// Throws StoreError when the setting cannot be written.
void setInitialAdminPasswordHash(const QString& hash);

// Whether a person's identity card number is checked against the national standard before it is
// saved: data/huji.ini, [IdNumberCheck] enabled=false turns the warning off. On unless set.
bool idNumberCheckEnabled();
// Where the register is kept: the [register] group of data/huji.ini. Without the group the register
// is the SQLite file beside the program. For a PostgreSQL server the connection settings are
// libpq's own; empty ones are left to libpq (its PG* environment variables and service file), and
// a password is never kept here: libpq takes it from PGPASSWORD or ~/.pgpass.
struct RegisterSettings {
    enum class Engine { Sqlite, Postgresql };
    Engine engine = Engine::Sqlite;
    QString host;
    QString port;
    QString dbname;
    QString user;
    QString sslmode;
    // The office CA's certificate, against which the server's certificate is checked.
    QString sslrootcert;
    // How long one statement may run on the server before it is given up, in milliseconds.
    int statementTimeoutMs = 30000;
};

// The [register] group as the file holds it now (the program asks through registerInUse(), once).
// Throws StoreError when the backend named there is not one this program knows.
RegisterSettings registerSettings();
// The server's database these settings name, host and port lists taken apart as libpq reads them.
ServerLocation serverLocationOf(const RegisterSettings& settings);
// How many times this program has written the [register] settings.
quint64 registerSettingsWrites();
// Throws StoreError when the settings cannot be written.
void setRegisterSettings(const RegisterSettings& settings);

}  // namespace huji::store
