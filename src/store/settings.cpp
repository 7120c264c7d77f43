#include "store/settings.h"

#include <QFile>
#include <QMutex>
#include <QSettings>
#include <optional>

#include <sys/stat.h>

#include "store/errors.h"
#include "store/paths.h"

namespace huji::store {

namespace {
const QString kKey = QStringLiteral("InitialAdminPassword/hash");
const QString kIdNumberCheckKey = QStringLiteral("IdNumberCheck/enabled");
const QString kRegisterGroup = QStringLiteral("register");
const QString kSqlite = QStringLiteral("sqlite");
const QString kPostgresql = QStringLiteral("postgresql");

void syncOrThrow(QSettings& settings) {
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw StoreError(QStringLiteral("无法保存设置文件：%1").arg(settingsPath()));
    }
}
}  // namespace

std::optional<QString> initialAdminPasswordHash() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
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

RegisterSettings readRegisterSettings() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(kRegisterGroup);
    RegisterSettings result;
    const QString backend = settings.value(QStringLiteral("backend"), kSqlite).toString().trimmed().toLower();
    if (backend == kPostgresql) {
        result.engine = RegisterSettings::Engine::Postgresql;
    } else if (backend != kSqlite && !backend.isEmpty()) {
        throw StoreError(QStringLiteral("设置文件 %1 中的 [register] backend=%2 无法识别，只能是 sqlite 或 postgresql")
                             .arg(settingsPath(), backend));
    }
    result.host = settings.value(QStringLiteral("host")).toString().trimmed();
    result.port = settings.value(QStringLiteral("port")).toString().trimmed();
    result.dbname = settings.value(QStringLiteral("dbname")).toString().trimmed();
    result.user = settings.value(QStringLiteral("user")).toString().trimmed();
    result.sslmode = settings.value(QStringLiteral("sslmode")).toString().trimmed();
    result.sslrootcert = settings.value(QStringLiteral("sslrootcert")).toString().trimmed();
    bool number = false;
    const int timeout = settings.value(QStringLiteral("statement_timeout")).toInt(&number);
    if (number && timeout >= 0) {
        result.statementTimeoutMs = timeout;
    }
    return result;
}

// What the settings file was when it was read last. QSettings writes it anew and renames it into
// place, so a change shows in its inode as well as in its size and times; a missing file is a mark too.
struct FileMark {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileMark& other) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               same(modified, other.modified) && same(changed, other.changed);
    }
};

FileMark markOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

}  // namespace

RegisterSettings registerSettings() {
    // Every connection asks; the file is read again only when it is not the file read last.
    struct Kept {
        QString path;
        FileMark mark;
        RegisterSettings settings;
    };
    static QMutex guard;
    static std::optional<Kept> kept;
    const QString path = settingsPath();
    const FileMark mark = markOf(path);
    {
        const QMutexLocker locked(&guard);
        if (kept && kept->path == path && kept->mark == mark) {
            return kept->settings;
        }
    }
    const RegisterSettings read = readRegisterSettings();
    const QMutexLocker locked(&guard);
    kept = Kept{path, mark, read};
    return read;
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
        if (value.isEmpty()) {
            settings.remove(QLatin1String(key));
        } else {
            settings.setValue(QLatin1String(key), value);
        }
    }
    settings.setValue(QStringLiteral("statement_timeout"), r.statementTimeoutMs);
    settings.endGroup();
    syncOrThrow(settings);
}

bool idNumberCheckEnabled() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(kIdNumberCheckKey, true).toBool();
}

}  // namespace huji::store
