#include "store/registercopy.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <filesystem>
#include <memory>
#include <vector>

#include "store/backend.h"
#include "store/certificateschema.h"
#include "store/errors.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "store/transaction.h"

namespace huji::store {

namespace {

// Rows per insert statement: few enough that their values stay within every engine's limit of bound values.
constexpr int kRowsPerInsert = 50;

// Needs at least one row. Two rows of 用户表 give "INSERT INTO 用户表 (用户名, 密码) VALUES (?,?),(?,?)".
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

// The register's tables the source holds: a file this version has not started yet has issued no
// certificates and has no table of them.
std::vector<RegisterTable> tablesHeldBy(Connection& from) {
    std::vector<RegisterTable> held;
    for (RegisterTable table : registerTables()) {
        if (table != RegisterTable::Certificates || certificateschema::exists(from)) {
            held.push_back(table);
        }
    }
    return held;
}

void copyTables(Connection& from, Connection& to, const CopyProgress& progress, qint64 total) {
    qint64 done = 0;
    for (RegisterTable table : tablesHeldBy(from)) {
        insertRows(to, table, tableRows(from, table), [&](qint64 rows) {
            done += rows;
            if (progress) {
                progress(done, total);
            }
        });
    }
}

// Pages one backup step copies while it holds the source's read lock: 4 MiB of the register's 4 KiB
// pages, a few milliseconds of reading, which is as long as a clerk's commit waits for it.
constexpr int kPagesPerStep = 1024;
// How often others' commits may make a copy start over before it holds the lock to its end: a register
// written without pause would otherwise never be copied.
constexpr int kStepwiseAttempts = 2;
// How often a step that found the source locked for a whole lock wait is taken again before the copy
// gives up and says the register is busy.
constexpr int kBusyWaits = 3;

QString reasonOfCode(int code) {
    return sqliteBackend().reasonOf(sqliteErrorOf(code));
}

// The copy's file, written by SQLite itself; removed with its journal unless the copy is kept. It
// is written without journal or syncs, as a file nobody reads before it is whole, and reaches the
// disk once, after the copy: that wait is not spent while the register is locked.
class CopyFile {
  public:
    explicit CopyFile(const QString& path) : path_(path) {
        const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const int code = opened != SQLITE_OK ? opened
                                             : sqlite3_exec(handle_, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF",
                                                            nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            fail(handle_ == nullptr ? code : sqlite3_extended_errcode(handle_));
        }
    }
    CopyFile(const CopyFile&) = delete;
    CopyFile& operator=(const CopyFile&) = delete;
    ~CopyFile() {
        if (!kept_) {
            discard();
        }
    }
    sqlite3* handle() const { return handle_; }

    // Once the copy is whole: closed, and on the disk before it is renamed into place.
    void keep() {
        const int closed = sqlite3_close(handle_);
        handle_ = nullptr;
        if (closed != SQLITE_OK) {
            fail(closed);
        }
        QFile file(path_);
        if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0) {
            fail(SQLITE_IOERR);
        }
        kept_ = true;
    }

  private:
    [[noreturn]] void fail(int code) {
        discard();
        throw StoreError(QStringLiteral("无法写入副本 %1：%2").arg(path_, reasonOfCode(code)));
    }

    void discard() {
        sqlite3_close(handle_);
        handle_ = nullptr;
        QFile::remove(path_);
        QFile::remove(path_ + QStringLiteral("-journal"));
    }

    QString path_;
    sqlite3* handle_ = nullptr;
    bool kept_ = false;
};

// Steps through the copy and returns the last step's outcome (SQLITE_DONE once whole). Between steps
// the source is free for writers; a commit of theirs makes SQLite start the copy again from its first
// page, which is how it stays one moment's register.
int copyStepwise(sqlite3_backup* backup) {
    int restarts = 0;
    int busyWaits = 0;
    int done = 0;
    for (;;) {
        const int pages = restarts < kStepwiseAttempts ? kPagesPerStep : -1;
        const int stepped = sqlite3_backup_step(backup, pages);
        // The step has waited as long as the connection waits for a lock; clerks committing one after
        // another may still hold it, and the step can simply be taken again.
        if ((stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED) && ++busyWaits <= kBusyWaits) {
            continue;
        }
        if (stepped != SQLITE_OK) {
            return stepped;
        }
        const int nowDone = sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
        if (nowDone < done + pages) {
            ++restarts;
        }
        done = nowDone;
    }
}

int backUp(sqlite3* from, CopyFile& to) {
    std::unique_ptr<sqlite3_backup, decltype(&sqlite3_backup_finish)> backup(
        sqlite3_backup_init(to.handle(), "main", from, "main"), &sqlite3_backup_finish);
    if (!backup) {
        return sqlite3_extended_errcode(to.handle());
    }
    const int stepped = copyStepwise(backup.get());
    const int finished = sqlite3_backup_finish(backup.release());
    return stepped == SQLITE_DONE ? finished : stepped;
}

}  // namespace

void backupSqliteFile(const QString& source, const QString& destination) {
    // Read-only, so that nothing, not even a journal beside the file, is written into the source.
    Connection from(sqliteBackend(), source, true);
    auto* const handle = static_cast<sqlite3*>(from.driverHandle());
    if (handle == nullptr) {
        throw StoreError(QStringLiteral("无法读取户籍数据库文件：%1").arg(source));
    }
    CopyFile to(destination);
    const int outcome = backUp(handle, to);
    if (outcome != SQLITE_OK) {
        throw StoreError(QStringLiteral("复制户籍数据库时出错：%1").arg(reasonOfCode(outcome)));
    }
    to.keep();
}

void insertRows(Connection& db, RegisterTable table, const QList<QVariantList>& rows,
                const std::function<void(qint64)>& written) {
    // 120 rows go as batches of 50, 50 and 20; an empty list runs no statement. The widest table,
    // 人口表 with 16 columns, binds 800 values in a full batch.
    for (qsizetype first = 0; first < rows.size(); first += kRowsPerInsert) {
        const qsizetype count = std::min<qsizetype>(kRowsPerInsert, rows.size() - first);
        QVariantList values;
        for (qsizetype row = first; row < first + count; ++row) {
            // Appends the row's values one by one, so the flat list lines up with the
            // placeholders; each row must hold exactly one value per table column.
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
    // Naming the columns fixes their order to the one insertStatement uses, whatever order the
    // table itself has.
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
    const RegisterInUse in = registerInUse();
    Connection server(*in.backend, in.location, true);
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
    const RegisterInUse in = registerInUse();
    const Backend& server = *in.backend;
    if (!server.isServer()) {
        throw StoreError(QStringLiteral("设置文件的 [register] 没有指定 backend=postgresql，不知道要复制到哪个服务器"));
    }
    verifyRegister(sqliteBackend(), source);
    Connection from(sqliteBackend(), source, true);
    Connection to(server, in.location);
    if (!server.registerMissing(in.location)) {
        throw StoreError(QStringLiteral("服务器上的数据库不是空的，程序没有改动它；请指定一个空的数据库"));
    }
    qint64 total = 0;
    for (RegisterTable table : tablesHeldBy(from)) {
        total += rowCount(from, table);
    }
    Transaction transaction(to);
    createEmptyTables(to);
    copyTables(from, to, progress, total);
    for (RegisterTable table : tablesHeldBy(from)) {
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
