#include "store/registercopy.h"

#include <QFile>
#include <QSqlQuery>
#include <filesystem>

#include "store/backend.h"
#include "store/errors.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "store/transaction.h"

namespace huji::store {

namespace {

// Rows per insert statement: few enough that their values stay within every engine's limit of bound values.
constexpr int kRowsPerInsert = 50;

QString insertStatement(RegisterTable table, int rows) {
    const QStringList columns = tableColumns(table);
    const QString one =
        QStringLiteral("(%1)").arg(QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(tableName(table), columns.join(QStringLiteral(", ")), QStringList(rows, one).join(QLatin1Char(',')));
}

qint64 rowCount(Connection& db, RegisterTable table) {
    QSqlQuery count = db.run(QStringLiteral("SELECT count(*) FROM %1").arg(tableName(table)));
    return RecordExists(count) ? count.value(0).toLongLong() : 0;
}

void copyTables(Connection& from, Connection& to, const CopyProgress& progress, qint64 total) {
    qint64 done = 0;
    for (RegisterTable table : registerTables()) {
        insertRows(to, table, tableRows(from, table), [&](qint64 rows) {
            done += rows;
            if (progress) {
                progress(done, total);
            }
        });
    }
}

}  // namespace

void insertRows(Connection& db, RegisterTable table, const QList<QVariantList>& rows,
                const std::function<void(qint64)>& written) {
    for (qsizetype first = 0; first < rows.size(); first += kRowsPerInsert) {
        const qsizetype count = std::min<qsizetype>(kRowsPerInsert, rows.size() - first);
        QVariantList values;
        for (qsizetype row = first; row < first + count; ++row) {
            values += rows[row];
        }
        db.run(insertStatement(table, static_cast<int>(count)), values);
        if (written) {
            written(count);
        }
    }
}

QList<QVariantList> tableRows(Connection& db, RegisterTable table) {
    const QStringList columns = tableColumns(table);
    QSqlQuery rows = db.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(columns.join(QStringLiteral(", ")), tableName(table), db.backend().rowKey()));
    QList<QVariantList> result;
    while (rows.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int column = 0; column < columns.size(); ++column) {
            // An invalid value is bound as NULL; an empty text stays an empty text.
            row << (rows.isNull(column) ? QVariant() : QVariant(rows.value(column).toString()));
        }
        result << row;
    }
    return result;
}

void snapshotRegister(const QString& destination) {
    Connection server(registerBackend(), registerLocation(), true);
    server.run(server.backend().beginSnapshotStatement());
    const QString partial = destination + QStringLiteral(".snapshot");
    sqliteBackend().createRegister(partial, [&](Connection& file) {
        Transaction transaction(file);
        createEmptyTables(file);
        copyTables(server, file, {}, 0);
        transaction.commit();
    });
    server.run(QStringLiteral("COMMIT"));
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(destination).toStdString(),
                            failed);
    if (failed) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("无法写入备份文件：%1").arg(destination));
    }
}

qint64 copyRegisterToServer(const QString& source, const CopyProgress& progress) {
    const Backend& server = registerBackend();
    if (!server.isServer()) {
        throw StoreError(QStringLiteral("设置文件的 [register] 没有指定 backend=postgresql，不知道要复制到哪个服务器"));
    }
    verifyRegister(sqliteBackend(), source);
    Connection from(sqliteBackend(), source, true);
    Connection to(server, registerLocation());
    if (!server.registerMissing(registerLocation())) {
        throw StoreError(QStringLiteral("服务器上的数据库不是空的，程序没有改动它；请指定一个空的数据库"));
    }
    qint64 total = 0;
    for (RegisterTable table : registerTables()) {
        total += rowCount(from, table);
    }
    Transaction transaction(to);
    createEmptyTables(to);
    copyTables(from, to, progress, total);
    for (RegisterTable table : registerTables()) {
        const qint64 expected = rowCount(from, table);
        const qint64 copied = rowCount(to, table);
        if (copied != expected) {
            throw StoreError(QStringLiteral("核对失败：%1 应有 %2 行，复制后有 %3 行，什么也没有写入")
                                 .arg(tableName(table))
                                 .arg(expected)
                                 .arg(copied));
        }
    }
    transaction.commit();
    return total;
}

}  // namespace huji::store
