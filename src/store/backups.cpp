#include "store/backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "store/backend.h"
#include "store/certificateschema.h"
#include "store/connection.h"
#include "store/duplicates.h"
#include "store/errors.h"
#include "store/loganchors.h"
#include "store/paths.h"
#include "store/registercopy.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "store/transaction.h"

namespace huji::store::backups {

namespace {

const QString kSuffix = QStringLiteral(".mdb");
const QString kPartial = QStringLiteral(".partial");
// The formatted text is as long as the pattern, 17 characters, which madeAt relies on when it cuts
// the stamp out of a name.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd-HHmmss");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The prefix is also how kindOf and copiesOf recognise a copy later: change one, and copies
// already on disk lose their kind and are no longer pruned.
QString prefixOf(Kind kind) {
    switch (kind) {
        case Kind::BeforeClearing:
            return QStringLiteral("清空前-");
        case Kind::Daily:
            return QStringLiteral("每日-");
        case Kind::BeforeRestore:
            return QStringLiteral("恢复前-");
    }
    return {};
}

// A new kind must be added here too, or kindOf reports its files as having none.
constexpr Kind kKinds[] = {Kind::BeforeClearing, Kind::Daily, Kind::BeforeRestore};

QString reasonOf(Kind kind) {
    switch (kind) {
        case Kind::BeforeClearing:
            return QStringLiteral("清空数据前自动备份");
        case Kind::Daily:
            return QStringLiteral("每日自动备份");
        case Kind::BeforeRestore:
            return QStringLiteral("恢复数据库前自动备份");
    }
    return {};
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void makeWritableDirectory(const QString& directory) {
    if (!QDir().mkpath(directory)) {
        throw StoreError(QStringLiteral("无法建立备份文件夹：%1").arg(native(directory)));
    }
    // Asked of the folder itself, before the register is read: the clerk learns the real reason.
    QFile probe(directory + QStringLiteral("/.probe") + kPartial);
    // Opening for writing creates the probe file, so this fails where the folder exists but
    // refuses new files.
    if (!probe.open(QIODevice::WriteOnly)) {
        throw StoreError(QStringLiteral("备份文件夹不能写入：%1").arg(native(directory)));
    }
    probe.close();
    probe.remove();
}

// A name not yet taken: two copies within one second get a number after the time.
QString freePath(const QString& directory, const QString& baseName) {
    QString path = directory + QLatin1Char('/') + baseName + kSuffix;
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = directory + QLatin1Char('/') + baseName + QStringLiteral("-%1").arg(n) + kSuffix;
    }
    return path;
}

// The register beside the program stands for the server's when the register is kept on one.
bool onServer(const QString& registerFile) {
    // Any other path is read as an SQLite file, even when the settings name a server.
    return registerFile == registerPath() && registerBackend().isServer();
}

// The register a copy is of, as its anchor names it.
QString anchoredName(const QString& source) {
    return onServer(source) ? loganchors::registerName(registerBackend(), registerLocation())
                            : loganchors::registerName(sqliteBackend(), source);
}

QString anchorReason(Kind kind) {
    switch (kind) {
        case Kind::BeforeClearing:
            return loganchors::reasons::kBeforeClearing;
        case Kind::Daily:
            return loganchors::reasons::kDailyCopy;
        case Kind::BeforeRestore:
            return loganchors::reasons::kBeforeRestore;
    }
    return {};
}

void takeSnapshot(const QString& source, const QString& destination) {
    const QString partial = destination + kPartial;
    QFile::remove(partial);
    try {
        if (onServer(source)) {
            snapshotRegister(partial);
        } else {
            backupSqliteFile(source, partial);
        }
    } catch (const StoreError&) {
        QFile::remove(partial);
        throw;
    }
    // Replaces an older file of that name in one step.
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(destination).toStdString(),
                            failed);
    if (failed) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("无法写入备份文件 %1").arg(native(destination)));
    }
}

void snapshot(const QString& registerFile, const QString& destination) {
    try {
        takeSnapshot(registerFile, destination);
    } catch (const StoreError& error) {
        throw StoreError(QStringLiteral("备份数据库失败：%1").arg(error.message()));
    }
}

}  // namespace

void snapshotCopy(const QString& source, const QString& destination) {
    takeSnapshot(source, destination);
    loganchors::anchorCopy(anchoredName(source), destination, loganchors::reasons::kBackup);
}

namespace {

QStringList copiesOf(const QString& directory, Kind kind) {
    return QDir(directory).entryList({prefixOf(kind) + QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name);
}

// Relies on name order being time order, which the year-first, zero-padded stamps give. With 32
// copies of a kind and 30 kept, the loop removes names 0 and 1. Each kind is counted apart, so
// daily copies never push out those made before a clearing.
void keepNewest(const QString& directory, Kind kind) {
    const QStringList names = copiesOf(directory, kind);
    // An old copy that cannot be removed only takes room; the new copy is written all the same.
    for (qsizetype n = 0; n + kKeptCopies < names.size(); ++n) {
        QFile::remove(directory + QLatin1Char('/') + names.at(n));
    }
}

std::optional<Kind> kindOf(const QString& fileName) {
    for (Kind kind : kKinds) {
        if (fileName.startsWith(prefixOf(kind))) {
            return kind;
        }
    }
    return std::nullopt;
}

// Prefers the time in the name, since a file's modification time may change when it is moved
// about. "2026-12-22-143005-2" is cut to 17 characters and parses in full; "2026-12-22-2" does
// not, so its first 10 give the day at midnight. A name with no usable stamp falls back to the
// modification time.
QDateTime madeAt(const QFileInfo& file, std::optional<Kind> kind) {
    if (kind) {
        const QString stamp = file.completeBaseName().mid(prefixOf(*kind).size());
        QDateTime at = QDateTime::fromString(stamp.left(kStampFormat.size()), kStampFormat);
        if (!at.isValid()) {
            at = QDateTime(QDate::fromString(stamp.left(kDayFormat.size()), kDayFormat), QTime());
        }
        if (at.isValid()) {
            return at;
        }
    }
    return file.lastModified();
}

int rowCount(Connection& db, RegisterTable table) {
    // A table name cannot be a bound value, so it is put into the text; it comes from the
    // RegisterTable enum, not from input.
    QSqlQuery count = db.run(QStringLiteral("SELECT count(*) FROM %1").arg(tableName(table)));
    return RecordExists(count) ? count.value(0).toInt() : 0;
}

CopyInfo describe(const QFileInfo& file) {
    const std::optional<Kind> kind = kindOf(file.fileName());
    CopyInfo info;
    info.path = file.absoluteFilePath();
    info.reason = kind ? reasonOf(*kind) : QStringLiteral("其他");
    info.madeAt = madeAt(file, kind);
    info.madeAtText = info.madeAt.toString(kind == Kind::Daily ? kDayFormat : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    info.bytes = file.size();
    try {
        verifyCopy(info.path);
        Connection db(sqliteFileAsItLies(), info.path, true);
        info.households = rowCount(db, RegisterTable::Households);
        info.persons = rowCount(db, RegisterTable::Persons);
        info.isRegister = true;
    } catch (const StoreError&) {
        info.isRegister = false;
    }
    return info;
}

// Whether the register beside the program is one this program can read.
bool currentRegisterReadable() {
    try {
        verifyRegister(registerPath());
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

// A register that cannot be read is nobody's to write either: its bytes are kept as they are.
QString keepCurrentRegister(const QString& directory, const QDateTime& at, bool readable) {
    if (!readable) {
        makeWritableDirectory(directory);
        const QString destination = freePath(directory, prefixOf(Kind::BeforeRestore) + at.toString(kStampFormat));
        if (QFileInfo::exists(registerPath()) && !QFile::copy(registerPath(), destination)) {
            throw StoreError(QStringLiteral("恢复数据库失败：无法保存当前的数据库文件 %1").arg(native(destination)));
        }
        return destination;
    }
    return writeCopy(registerPath(), directory, Kind::BeforeRestore, at);
}

// A restore brings the register's rows back, never the log's: the copy's log must be a beginning of
// the current one, and the rows written since are carried over, so that the log only grows.
void keepTheCurrentLog(const QString& staged, const QString& copyPath) {
    // A copy made before the log was kept begins with an empty one.
    addOperatorLog(staged);
    QList<QVariantList> current;
    {
        Connection now(sqliteBackend(), registerPath(), true);
        current = tableRows(now, RegisterTable::OperatorLog);
    }
    Connection db(sqliteBackend(), staged);
    const QList<QVariantList> copied = tableRows(db, RegisterTable::OperatorLog);
    if (copied.size() > current.size() || current.mid(0, copied.size()) != copied) {
        throw StoreError(QStringLiteral("恢复数据库失败：副本 %1 中的操作日志不是当前操作日志的开头（日志被改动过，"
                                        "或副本来自别的户籍数据库），程序没有恢复")
                             .arg(native(copyPath)));
    }
    Transaction transaction(db);
    insertRows(db, RegisterTable::OperatorLog, current.mid(copied.size()));
    transaction.commit();
    // A serial once printed stays issued: an older copy never gives it out again.
    Connection now(sqliteBackend(), registerPath(), true);
    certificateschema::keepIssuedRows(now, db);
}

// The copy, checked, beside the register: the rename that follows is the whole replacement.
// A register that cannot be read has no log to keep: its bytes are saved as they are.
QString stageCopy(const QString& copyPath, bool currentReadable) {
    const QString temporary = registerPath() + QStringLiteral(".restoring");
    QFile::remove(temporary);
    if (!QFile::copy(copyPath, temporary)) {
        throw StoreError(QStringLiteral("恢复数据库失败：无法在数据文件夹中写入 %1").arg(native(temporary)));
    }
    try {
        verifyRegister(sqliteBackend(), temporary);
        if (currentReadable) {
            keepTheCurrentLog(temporary, copyPath);
        }
    } catch (const StoreError&) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
        throw;
    }
    return temporary;
}

// Only the program's own copies are restored: a regular file in the copies' folder itself, not a link
// to something elsewhere, not a path that climbs out of it.
void refuseOutsideTheCopies(const QString& copyPath) {
    const QFileInfo copy(copyPath);
    const QFileInfo folder(backupDirectory());
    if (copy.isSymLink() || !copy.isFile() || copy.absoluteDir().canonicalPath() != folder.canonicalFilePath()) {
        throw StoreError(QStringLiteral("恢复数据库失败：%1 不是备份文件夹 %2 中的备份文件")
                             .arg(native(copyPath), native(backupDirectory())));
    }
}

// The restored register keeps the mode and group of the one it replaces, so that every operator of
// the group can still write it whatever the restoring operator's umask.
void keepModeAndGroup(const QString& temporary, const QString& target) {
    struct stat current {};
    if (::stat(QFile::encodeName(target).constData(), &current) != 0) {
        return;
    }
    const QByteArray staged = QFile::encodeName(temporary);
    if (::chmod(staged.constData(), current.st_mode & 07777) != 0 ||
        (::chown(staged.constData(), static_cast<uid_t>(-1), current.st_gid) != 0 && errno != EPERM)) {
        QFile::remove(temporary);
        throw StoreError(QStringLiteral("恢复数据库失败：无法设定 %1 的权限").arg(native(temporary)));
    }
}

void putInPlace(const QString& temporary) {
    const QString target = registerPath();
    keepModeAndGroup(temporary, target);
    std::error_code failure;
    std::filesystem::rename(temporary.toStdString(), target.toStdString(), failure);
    if (failure) {
        QFile::remove(temporary);
        throw StoreError(QStringLiteral("恢复数据库失败：无法替换数据库文件 %1").arg(native(target)));
    }
    // A journal left beside the old file would be played back into the restored one.
    QFile::remove(target + QStringLiteral("-journal"));
}

}  // namespace

QString backupDirectory() {
    return dataDirectory() + QStringLiteral("/backup");
}

QString copyName(Kind kind, const QDateTime& at) {
    const QString& format = kind == Kind::Daily ? kDayFormat : kStampFormat;
    return prefixOf(kind) + at.toString(format) + kSuffix;
}

QString writeCopy(const QString& registerFile, const QString& directory, Kind kind, const QDateTime& at) {
    makeWritableDirectory(directory);
    const QString name = copyName(kind, at);
    const QString destination = freePath(directory, name.left(name.size() - kSuffix.size()));
    snapshot(registerFile, destination);
    loganchors::anchorCopy(anchoredName(registerFile), destination, anchorReason(kind));
    keepNewest(directory, kind);
    return destination;
}

QString writeCopy(Kind kind, const QDateTime& at) {
    return writeCopy(registerPath(), backupDirectory(), kind, at);
}

QList<CopyInfo> listCopies() {
    QList<CopyInfo> copies;
    // The pattern passes over files still ending in ".partial".
    const QFileInfoList files = QDir(backupDirectory()).entryInfoList({QLatin1Char('*') + kSuffix}, QDir::Files);
    for (const QFileInfo& file : files) {
        copies << describe(file);
    }
    // A daily copy counts as midnight, so it is listed below copies made later that day.
    std::sort(copies.begin(), copies.end(), [](const CopyInfo& a, const CopyInfo& b) { return a.madeAt > b.madeAt; });
    return copies;
}

QString restore(const QString& copyPath, const QDateTime& at) {
    if (registerBackend().isServer()) {
        throw StoreError(
            QStringLiteral("恢复数据库失败：户籍数据库在服务器上，备份文件不能换上去；"
                           "请在服务器上准备一个空的数据库，用 huji --copy-register-to-server 复制进去"));
    }
    refuseOutsideTheCopies(copyPath);
    verifyCopy(copyPath);
    // Staged first: saving the current register may remove the oldest copies, the chosen one among them.
    const bool currentReadable = currentRegisterReadable();
    const QString staged = stageCopy(copyPath, currentReadable);
    QString saved;
    try {
        saved = keepCurrentRegister(backupDirectory(), at, currentReadable);
    } catch (const StoreError&) {
        QFile::remove(staged);
        throw;
    }
    putInPlace(staged);
    try {
        Connection db = OpenDatabase();
        duplicates::ensureIndexes(db);
    } catch (const StoreError&) {
        // A copy from a register made before these indexes is still a whole register; look-ups only run slower.
    }
    loganchors::anchorRegister(sqliteBackend(), registerPath(), loganchors::reasons::kRestore);
    return saved;
}

}  // namespace huji::store::backups
