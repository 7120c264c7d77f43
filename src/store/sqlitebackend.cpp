#include "store/sqlitebackend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "store/connection.h"
#include "store/errors.h"

namespace huji::store {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// SQLite's file change counter: a big-endian number in the file header that each write
// transaction raises while the register keeps the rollback journal.
constexpr qint64 kChangeCounterOffset = 24;
constexpr int kChangeCounterBytes = 4;

QString journalOf(const QString& path) {
    return path + QStringLiteral("-journal");
}

// Opens the file and asks isRegister; any failure is reported as notRegister.
void inspectOnce(const SqliteBackend& backend, const QString& path, bool readOnly,
                 const std::function<bool(Connection&)>& isRegister, const QString& notRegister) {
    std::optional<Connection> opened;
    try {
        opened.emplace(backend, path, readOnly);
    } catch (const StoreError&) {
        throw StoreError(notRegister);
    }
    bool found = false;
    try {
        found = isRegister(*opened);
    } catch (const StoreError&) {
        throw StoreError(notRegister);
    }
    if (!found) {
        throw StoreError(notRegister);
    }
}

}  // namespace

QString SqliteBackend::driverName() const {
    return QStringLiteral("QSQLITE");
}

void SqliteBackend::configure(QSqlDatabase& db, const QString& location, bool readOnly) const {
    // Qt's SQLite driver would quietly create an empty file, so only an existing file is opened.
    if (!QFileInfo(location).isFile()) {
        throw StoreError(QStringLiteral("找不到户籍数据库文件：%1").arg(location));
    }
    db.setDatabaseName(location);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    if (readOnly) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    db.setConnectOptions(options);
}

QStringList SqliteBackend::sessionStatements() const {
    // Every change reaches the disk before the handler reports success.
    return {QStringLiteral("PRAGMA synchronous=FULL")};
}

QString SqliteBackend::beginWriteStatement() const {
    return QStringLiteral("BEGIN IMMEDIATE");
}

bool SqliteBackend::isReadStatement(const QString& statement) const {
    return Backend::isReadStatement(statement) || statement.startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
}

QString SqliteBackend::rowKey() const {
    return QStringLiteral("rowid");
}

QString SqliteBackend::textColumnType() const {
    return QStringLiteral("TEXT COLLATE NOCASE");
}

QString SqliteBackend::columnNamesStatement() const {
    return QStringLiteral("SELECT name FROM pragma_table_info(?)");
}

void SqliteBackend::createRegister(const QString& location, const std::function<void(Connection&)>& fill) const {
    const QFileInfo target(location);
    if (!QDir().mkpath(target.absolutePath())) {
        throw StoreError(QStringLiteral("无法建立数据目录：%1").arg(target.absolutePath()));
    }
    // Built beside the destination and renamed into place, so no half-made register is left behind.
    const QString partial = location + QStringLiteral(".new");
    QFile::remove(partial);
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly)) {
            throw StoreError(QStringLiteral("无法建立户籍数据库文件：%1").arg(location));
        }
    }
    try {
        Connection db(*this, partial);
        db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        fill(db);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(journalOf(partial));
        throw;
    }
    if (!QFile::rename(partial, location)) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("无法建立户籍数据库文件：%1").arg(location));
    }
}

void SqliteBackend::inspectRegister(const QString& location, const std::function<bool(Connection&)>& isRegister) const {
    const QString notRegister =
        QStringLiteral("文件 %1 不是本系统的户籍数据库（格式不对或已损坏），程序没有改动它").arg(location);
    if (!QFileInfo(location).isReadable()) {
        throw StoreError(QStringLiteral("无法读取户籍数据库文件：%1").arg(location));
    }
    try {
        inspectOnce(*this, location, true, isRegister, notRegister);
    } catch (const StoreError&) {
        // A change cut short by a crash or power failure leaves its journal beside the register. Only a
        // connection that may write can roll it back, after which the register reads as before that change.
        if (!QFileInfo::exists(journalOf(location))) {
            throw;
        }
        inspectOnce(*this, location, false, isRegister, notRegister);
    }
}

std::optional<RegisterStamp> SqliteBackend::changeStamp(const QString& location) const {
    QFile file(location);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kChangeCounterOffset)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kChangeCounterBytes);
    if (bytes.size() != kChangeCounterBytes) {
        return std::nullopt;
    }
    quint64 counter = 0;
    for (const char byte : bytes) {
        counter = (counter << 8U) | static_cast<unsigned char>(byte);
    }
    // A backup copied over the register is a new file: its time of making tells it apart.
    const QDateTime created = QFileInfo(location).birthTime();
    return RegisterStamp{counter, created.isValid() ? created.toMSecsSinceEpoch() : -1};
}

QString SqliteBackend::reasonOf(const QSqlError& error) const {
    const QString native = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (native == QLatin1String("8") || text.contains(QLatin1String("readonly"))) {
        return QStringLiteral("数据库文件是只读的，不能保存修改");
    }
    if (native == QLatin1String("5") || native == QLatin1String("6") || text.contains(QLatin1String("locked"))) {
        return QStringLiteral("数据库文件正被占用，请稍后再试");
    }
    if (native == QLatin1String("13") || text.contains(QLatin1String("full"))) {
        return QStringLiteral("磁盘已满");
    }
    if (native == QLatin1String("26") || native == QLatin1String("11") ||
        text.contains(QLatin1String("not a database")) || text.contains(QLatin1String("malformed"))) {
        return QStringLiteral("数据库文件已损坏或不是户籍数据库");
    }
    // The file, or the journal beside it, cannot be opened: e.g. a folder the operator may only read.
    if (native == QLatin1String("14") || native == QLatin1String("3")) {
        return QStringLiteral("无法打开数据库文件或在其文件夹中写入，请检查文件和文件夹的权限");
    }
    if (native == QLatin1String("10")) {
        return QStringLiteral("读写磁盘时出错");
    }
    return text.trimmed();
}

}  // namespace huji::store
