/*
 * Produces the files an interrupted SQLite change leaves: it writes the register's bytes to a
 * temporary folder, changes them in an open transaction, and reads the database and its journal
 * midway.
 */
#include "support/journals.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "store/connection.h"

namespace huji::test {

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

CutShort cutShortChange(const QByteArray& registerBytes, const QStringList& statements) {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("db.mdb"));
    {
        QFile file(path);
        // A copy that cannot be written whole gives two empty byte arrays.
        if (!file.open(QIODevice::WriteOnly) || file.write(registerBytes) != registerBytes.size()) {
            return {};
        }
    }
    store::Connection db(path);
    // With two pages of cache, changed pages soon have to be written out before any commit.
    db.run(QStringLiteral("PRAGMA cache_size=2"));
    db.run(QStringLiteral("BEGIN IMMEDIATE"));
    for (const QString& statement : statements) {
        db.run(statement);
    }
    // Enough rows to spill the cache, so that the journal is synced and the file written.
    for (int i = 0; i < 500; ++i) {
        db.run(QStringLiteral("INSERT INTO 用户表 (用户名, 密码) VALUES (?, ?)"),
               {QStringLiteral("u%1").arg(i), QString(200, QChar(u'记'))});
    }
    // Read before the rollback, which restores the file and ends the journal.
    CutShort left{bytesOf(path), bytesOf(path + QStringLiteral("-journal"))};
    db.run(QStringLiteral("ROLLBACK"));
    return left;
}

}  // namespace huji::test
