/*
 * Reads and writes the program's ini file. Each call opens the file anew through QSettings, so no
 * setting is remembered between calls; the one shared state is a counter of register writes. The
 * [register] group is read into RegisterSettings, which serverLocationOf() then turns into the
 * form used for connecting. The setters end in syncOrThrow(), so a write that fails reaches the
 * caller.
 */
#include "store/settings.h"

#include <QFile>
#include <QSettings>
#include <atomic>
#include <optional>

#include "store/errors.h"
#include "store/paths.h"

namespace huji::store {

namespace {
const QString kKey = QStringLiteral("InitialAdminPassword/hash");
const QString kIdNumberCheckKey = QStringLiteral("IdNumberCheck/enabled");
const QString kRegisterGroup = QStringLiteral("register");
const QString kSqlite = QStringLiteral("sqlite");
const QString kPostgresql = QStringLiteral("postgresql");

// QSettings otherwise writes at a time of its own choosing, and its destructor reports no error.
// Only after sync() does status() tell whether the file took the values.
void syncOrThrow(QSettings& settings) {
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw StoreError(QStringLiteral("无法保存设置文件：%1").arg(settingsPath()));
    }
}
}  // namespace

std::optional<QString> initialAdminPasswordHash() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // A missing key and an empty value both read as an empty string, so both mean that no hash is
    // set.
    const QString hash = settings.value(kKey).toString();
    if (hash.isEmpty()) {
        return std::nullopt;
    }
    return hash;
}

void setInitialAdminPasswordHash(const QString& hash) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(kKey, hash);
    syncOrThrow(settings);
}

namespace {

// A value written by hand as libpq's list ("host=db1,db2", unquoted) reaches the program as a list
// of its parts: it is the same text to libpq.
QString settingText(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(',')).trimmed();
    }
    return value.toString().trimmed();
}

RegisterSettings readRegisterSettings() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(kRegisterGroup);
    RegisterSettings result;
    // Case and outer spaces do not matter: "PostgreSQL" is accepted. An absent or empty value
    // means SQLite, but a misspelt one throws, so that a slip does not quietly open the local file
    // instead of the server.
    const QString backend = settings.value(QStringLiteral("backend"), kSqlite).toString().trimmed().toLower();
    if (backend == kPostgresql) {
        result.engine = RegisterSettings::Engine::Postgresql;
    } else if (backend != kSqlite && !backend.isEmpty()) {
        throw StoreError(QStringLiteral("设置文件 %1 中的 [register] backend=%2 无法识别，只能是 sqlite 或 postgresql")
                             .arg(settingsPath(), backend));
    }
    result.host = settingText(settings, QStringLiteral("host"));
    result.port = settingText(settings, QStringLiteral("port"));
    result.dbname = settingText(settings, QStringLiteral("dbname"));
    result.user = settingText(settings, QStringLiteral("user"));
    result.sslmode = settingText(settings, QStringLiteral("sslmode"));
    result.sslrootcert = settingText(settings, QStringLiteral("sslrootcert"));
    bool number = false;
    // Text that is no number, a missing value and a negative one all leave the default of 30000 in
    // place; 0 is kept as 0.
    const int timeout = settings.value(QStringLiteral("statement_timeout")).toInt(&number);
    if (number && timeout >= 0) {
        result.statementTimeoutMs = timeout;
    }
    return result;
}

std::atomic<quint64> writes{0};

}  // namespace

RegisterSettings registerSettings() {
    return readRegisterSettings();
}

ServerLocation serverLocationOf(const RegisterSettings& settings) {
    ServerLocation server;
    server.hosts = libpqListOf(settings.host);
    server.ports = libpqListOf(settings.port);
    server.database = settings.dbname;
    server.user = settings.user;
    server.sslmode = settings.sslmode;
    server.sslrootcert = settings.sslrootcert;
    server.statementTimeoutMs = settings.statementTimeoutMs;
    return server;
}

quint64 registerSettingsWrites() {
    return writes.load();
}

void setRegisterSettings(const RegisterSettings& r) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(kRegisterGroup);
    settings.setValue(QStringLiteral("backend"),
                      r.engine == RegisterSettings::Engine::Postgresql ? kPostgresql : kSqlite);
    const std::pair<const char*, QString> values[] = {{"host", r.host},       {"port", r.port},
                                                      {"dbname", r.dbname},   {"user", r.user},
                                                      {"sslmode", r.sslmode}, {"sslrootcert", r.sslrootcert}};
    for (const auto& [key, value] : values) {
        // An empty value removes its key, so an earlier one does not linger in the file and the
        // choice falls back to libpq.
        if (value.isEmpty()) {
            settings.remove(QLatin1String(key));
        } else {
            settings.setValue(QLatin1String(key), value);
        }
    }
    settings.setValue(QStringLiteral("statement_timeout"), r.statementTimeoutMs);
    settings.endGroup();
    syncOrThrow(settings);
    // Counted only after the file has taken the values: a failed write throws above and leaves the
    // number as it was.
    ++writes;
}

// Only "false", "0" or an empty value turns the check off, because toBool() takes any other text,
// even "no", as true.
bool idNumberCheckEnabled() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(kIdNumberCheckKey, true).toBool();
}

}  // namespace huji::store
