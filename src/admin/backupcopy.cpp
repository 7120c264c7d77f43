#include "admin/backupcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "store/backend.h"
#include "store/backups.h"
#include "store/errors.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"

namespace huji::admin {

namespace {

// 1 << 20 is 1,048,576 bytes, which bounds the memory used whatever the file size: a 2.5 MiB file
// takes reads of 1, 1 and 0.5 MiB, then an empty one that ends the loop.
constexpr qint64 kChunkBytes = 1 << 20;

QString failure(const QString& reason, const QString& path) {
    return QStringLiteral("数据库备份失败：%1\n%2").arg(reason, QDir::toNativeSeparators(path));
}

// True when the copy would land on the register's own path, as when a backup is put back by hand.
bool putsBackTheRegister(const QString& destination) {
    const QFileInfo target(destination);
    const QFileInfo registerFile(store::registerPath());
    // Canonical paths see through links and "..", but are empty for a missing file, so they are
    // compared only when both files exist; otherwise two missing files would count as the same
    // one.
    if (target.exists() && registerFile.exists()) {
        return target.canonicalFilePath() == registerFile.canonicalFilePath();
    }
    return target.absoluteFilePath() == registerFile.absoluteFilePath();
}

// On a server the register has no file: its name in the data directory stands for it, and its
// backup is a snapshot written as a register file of its own.
bool namesServerRegister(const QString& source) {
    return QDir::cleanPath(QFileInfo(source).absoluteFilePath()) == QDir::cleanPath(store::registerPath()) &&
           store::registerBackend().isServer();
}

std::optional<QString> snapshotTo(const QString& source, const QString& destination) {
    try {
        store::backups::snapshotCopy(source, destination);
    } catch (const store::StoreError& error) {
        return failure(error.message(), destination);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> backupCopy(const QString& source, const QString& destination) {
    try {
        if (namesServerRegister(source)) {
            return snapshotTo(source, destination);
        }
    } catch (const store::StoreError& error) {
        return failure(error.message(), source);
    }
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists()) {
        return failure(QStringLiteral("数据库源文件不存在。"), source);
    }
    if (!sourceInfo.isFile()) {
        return failure(QStringLiteral("所选的数据库源文件不是文件。"), source);
    }
    if (putsBackTheRegister(destination)) {
        // What takes the register's place is checked as the register is at start-up.
        try {
            // A file, whatever the program's register: a server's is never replaced by one.
            store::verifyRegister(store::sqliteBackend(), source);
        } catch (const store::StoreError& error) {
            return QStringLiteral("数据库备份失败：%1").arg(error.message());
        }
    }
    // Another workstation may be writing the database: its bytes as they lie may hold half a change.
    if (store::isSqliteFile(source)) {
        return snapshotTo(source, destination);
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        return failure(QStringLiteral("无法读取数据库源文件。"), source);
    }
    QSaveFile output(destination);
    output.setDirectWriteFallback(false);
    if (!output.open(QIODevice::WriteOnly)) {
        return failure(QStringLiteral("无法写入备份文件。"), destination);
    }
    QByteArray chunk;
    for (;;) {
        chunk = input.read(kChunkBytes);
        if (chunk.isEmpty()) {
            break;
        }
        if (output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            return failure(QStringLiteral("无法写入备份文件。"), destination);
        }
    }
    if (input.error() != QFileDevice::NoError) {
        output.cancelWriting();
        return failure(QStringLiteral("读取数据库源文件时出错。"), source);
    }
    if (!output.commit()) {
        return failure(QStringLiteral("无法写入备份文件。"), destination);
    }
    return std::nullopt;
}

}  // namespace huji::admin
