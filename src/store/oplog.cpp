#include "store/oplog.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtEndian>
#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/backend.h"
#include "store/errors.h"
#include "store/schema.h"
#include "store/serveraccounts.h"
#include "store/sqlitebackend.h"
#include "store/transaction.h"

namespace huji::store::oplog {

namespace {

constexpr int kHashBytes = 32;
const QString kColumns = QStringLiteral("序号, 时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希");

// The columns with the row key last. Rows are ordered by the key: appends take turns, so it grows
// with the chain, and every index holds it, so no index of its own is needed.
QString selectRows(Connection& db) {
    return QStringLiteral("SELECT %1, %2 FROM 操作日志").arg(kColumns, db.backend().rowKey());
}
const QString kEmptyValue = QStringLiteral("（空）");
const QString kSortableTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The row's content as the hash sees it: every field but the hash, each with its length in front,
// so that no two different rows give the same bytes.
QByteArray contentBytes(const Row& row) {
    QByteArray bytes;
    for (const QString& field : {QString::number(row.sequence), row.time, row.sortableTime, row.user, row.workstation,
                                 row.kind, row.record, row.related, row.details}) {
        const QByteArray utf8 = field.toUtf8();
        char length[4];
        qToBigEndian(static_cast<quint32>(utf8.size()), length);
        bytes.append(length, sizeof length);
        bytes.append(utf8);
    }
    return bytes;
}

// BLAKE2b over the previous row's hash and this row's content, as lower-case hex.
QString chainHash(const QByteArray& previous, const Row& row) {
    const QByteArray content = contentBytes(row);
    unsigned char out[kHashBytes];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kHashBytes);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(previous.constData()),
                              static_cast<unsigned long long>(previous.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(content.constData()),
                              static_cast<unsigned long long>(content.size()));
    crypto_generichash_final(&state, out, kHashBytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), kHashBytes).toHex());
}

QByteArray hashBytes(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}

Row readRow(const QSqlQuery& query) {
    Row row;
    row.sequence = query.value(0).toLongLong();
    row.time = query.value(1).toString();
    row.sortableTime = query.value(2).toString();
    row.user = query.value(3).toString();
    row.workstation = query.value(4).toString();
    row.kind = query.value(5).toString();
    row.record = query.value(6).toString();
    row.related = query.value(7).toString();
    row.details = query.value(8).toString();
    row.hash = query.value(9).toString();
    row.position = query.value(10).toLongLong();
    return row;
}

QList<Row> readRows(QSqlQuery query) {
    QList<Row> rows;
    while (query.next()) {
        rows << readRow(query);
    }
    return rows;
}

// The chain's last sequence number and hash; 0 and no hash while the log is empty.
std::pair<qint64, QByteArray> chainEnd(Connection& db) {
    QSqlQuery last =
        db.run(QStringLiteral("SELECT 序号, 哈希 FROM 操作日志 ORDER BY %1 DESC LIMIT 1").arg(db.backend().rowKey()));
    if (!RecordExists(last)) {
        return {0, {}};
    }
    return {last.value(0).toLongLong(), hashBytes(last.value(1).toString())};
}

QString shown(const QString& value) {
    return value.isEmpty() ? kEmptyValue : value;
}

Verdict verdict(Verdict::Outcome outcome, qint64 rows, qint64 sequence, const QString& message) {
    return {outcome, rows, sequence, message};
}

}  // namespace

namespace kinds {
const QStringList& all() {
    static const QStringList kinds = {
        kLogin,           kFailedLogin,  kExit,          kCreateHousehold, kAddPerson,        kMoveInPerson,
        kModifyHousehold, kModifyPerson, kMovePersonOut, kCancelPerson,    kMoveHouseholdOut, kCancelHousehold,
        kPrintSheet,      kPrintReport,  kExportPdf,     kExport,          kBackup,           kRestore,
        kClearRegister,   kClearUsers,   kClearAll,      kAddUser,         kChangePassword,   kDeleteUser,
        kImport};
    return kinds;
}
}  // namespace kinds

QString thisWorkstation() {
    return QSysInfo::machineHostName();
}

// Where the chain goes on from, and when: on a server that vouches for its log, the server's number
// and clock (its trigger refuses any other); elsewhere the register's last row and the actor's clock.
struct ChainPoint {
    qint64 lastSequence = 0;
    QByteArray previous;
    QDateTime at;
};

ChainPoint chainPoint(Connection& db, const Actor& actor) {
    if (serveraccounts::rolesPerOperator(db)) {
        const serveraccounts::ChainEnd end = serveraccounts::chainEnd(db);
        return {end.sequence, hashBytes(end.hash), QDateTime::fromString(end.now, kSortableTimeFormat)};
    }
    const auto [lastSequence, previous] = chainEnd(db);
    return {lastSequence, previous, actor.at};
}

void append(Connection& db, const Actor& actor, const Entry& entry) {
    // Workstations that share a server take turns at the chain's end, so it stays one chain.
    const QString turn = db.backend().chainTurnStatement();
    if (!turn.isEmpty()) {
        db.run(turn);
    }
    const ChainPoint point = chainPoint(db, actor);
    Row row;
    row.sequence = point.lastSequence + 1;
    row.time = point.at.toString(QStringLiteral("yyyy-M-d H:mm:ss"));
    row.sortableTime = point.at.toString(kSortableTimeFormat);
    row.user = actor.user;
    row.workstation = actor.workstation;
    row.kind = entry.kind;
    row.record = entry.record;
    row.related = entry.related;
    row.details = entry.details;
    row.hash = chainHash(point.previous, row);
    db.run(QStringLiteral("INSERT INTO 操作日志 (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kColumns),
           {row.sequence, row.time, row.sortableTime, row.user, row.workstation, row.kind, row.record, row.related,
            row.details, row.hash});
}

void record(Connection& db, const Actor& actor, const Entry& entry) {
    Transaction transaction(db);
    append(db, actor, entry);
    transaction.commit();
}

QString changes(const QStringList& columns, const QStringList& before, const QStringList& after) {
    QStringList changed;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (before.value(i) != after.value(i)) {
            changed << QStringLiteral("%1：%2 → %3").arg(columns[i], shown(before.value(i)), shown(after.value(i)));
        }
    }
    return changed.join(QStringLiteral("；"));
}

QString values(const QStringList& columns, const QStringList& row) {
    QStringList pairs;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        pairs << QStringLiteral("%1：%2").arg(columns[i], shown(row.value(i)));
    }
    return pairs.join(QStringLiteral("；"));
}

QList<Row> newestFirst(Connection& db, const Filter& filter, std::optional<qint64> before, int limit) {
    QStringList conditions;
    QVariantList bound;
    if (filter.from) {
        conditions << QStringLiteral("排序时间 >= ?");
        bound << filter.from->toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (filter.to) {
        // Every time of the last day sorts before the next day's date.
        conditions << QStringLiteral("排序时间 < ?");
        bound << filter.to->addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (!filter.user.isEmpty()) {
        conditions << QStringLiteral("用户 = ?");
        bound << filter.user;
    }
    if (!filter.kind.isEmpty()) {
        conditions << QStringLiteral("操作 = ?");
        bound << filter.kind;
    }
    if (!filter.record.isEmpty()) {
        // The second term names the related-record index's own condition, so the engine may use it.
        conditions << QStringLiteral("(对象 = ? OR (相关对象 = ? AND 相关对象 <> ''))");
        bound << filter.record << filter.record;
    }
    if (before) {
        conditions << db.backend().rowKey() + QStringLiteral(" < ?");
        bound << *before;
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(" AND ");
    bound << limit;
    return readRows(db.run(
        QStringLiteral("%1%2 ORDER BY %3 DESC LIMIT ?").arg(selectRows(db), where, db.backend().rowKey()), bound));
}

// A name's logins and refused logins since a time, newest first: before its login a workstation of a
// server that vouches for its log may read no more of it than this.
QSqlQuery recentLogins(Connection& db, const QString& name, const QDateTime& since, int atMost) {
    const QString from = since.toString(kSortableTimeFormat);
    if (serveraccounts::rolesPerOperator(db)) {
        return db.run(QStringLiteral("SELECT 操作, 排序时间 FROM 近来登录(?, ?, ?)"), {name, from, atMost});
    }
    // A login's row and a refused one's both name the user as the record, which the record index finds.
    return db.run(QStringLiteral("SELECT 操作, 排序时间 FROM 操作日志 WHERE 对象 = ? AND 操作 IN (?, ?) "
                                 "AND 排序时间 >= ? ORDER BY %1 DESC LIMIT ?")
                      .arg(db.backend().rowKey()),
                  {name, kinds::kLogin, kinds::kFailedLogin, from, atMost});
}

FailedLogins failedLoginsSince(Connection& db, const QString& name, const QDateTime& since, int atMost) {
    // A register made before the log was kept that could not be given one (a read-only copy) has
    // no failures to tell, and may still be logged into.
    if (!hasOperatorLog(db)) {
        return {};
    }
    QSqlQuery rows = recentLogins(db, name, since, atMost);
    FailedLogins failed;
    while (rows.next() && rows.value(0).toString() == kinds::kFailedLogin) {
        if (failed.count == 0) {
            failed.newest = QDateTime::fromString(rows.value(1).toString(), kSortableTimeFormat);
        }
        ++failed.count;
    }
    return failed;
}

QList<Row> history(Connection& db, RecordKind kind, const QString& key) {
    const qint64 unbounded = std::numeric_limits<qint64>::max();
    std::map<qint64, Row> found;
    // The keys the record went by, each up to the row that gave it its next one.
    std::vector<std::pair<QString, qint64>> pending = {{key, unbounded}};
    QSet<QString> asked;
    while (!pending.empty()) {
        const auto [name, before] = pending.back();
        pending.pop_back();
        if (asked.contains(name.toCaseFolded())) {
            continue;
        }
        asked.insert(name.toCaseFolded());
        QList<Row> rows =
            readRows(db.run(QStringLiteral("%1 WHERE 对象 = ? AND 序号 < ?").arg(selectRows(db)), {name, before}));
        if (kind == RecordKind::Person) {
            rows << readRows(db.run(QStringLiteral("%1 WHERE 相关对象 = ? AND 相关对象 <> '' AND 操作 = ? AND 序号 < ?")
                                        .arg(selectRows(db)),
                                    {name, kinds::kCreateHousehold, before}));
        }
        for (const Row& row : rows) {
            found.emplace(row.sequence, row);
            const bool renamed = row.kind == kinds::kModifyPerson && !row.related.isEmpty() &&
                                 row.related.compare(row.record, Qt::CaseInsensitive) != 0;
            if (kind == RecordKind::Person && renamed) {
                pending.emplace_back(row.related, row.sequence);
            }
        }
    }
    QList<Row> oldestFirst;
    for (auto& [position, row] : found) {
        oldestFirst << row;
    }
    return oldestFirst;
}

namespace {

// The columns the chain hashes after 序号, in its order: 时间 … 详情.
constexpr int kChainFields = 8;

// One row of the log as the chain sees it, in UTF-8: a walk over every row reads them without
// making strings of them, which would cost more than the hashing.
struct ChainRow {
    bool hasSequence = false;
    qint64 sequence = 0;
    std::array<QByteArrayView, kChainFields> fields;
    QByteArrayView hash;
};

// The log's rows in the order they were written, with the row key last, read one at a time.
class ChainRows {
  public:
    ChainRows() = default;
    ChainRows(const ChainRows&) = delete;
    ChainRows& operator=(const ChainRows&) = delete;
    virtual ~ChainRows() = default;
    // False after the last row. Throws StoreError.
    virtual bool next(ChainRow& row) = 0;
    // The current row's 序号 as stored, for a message about a row that is not the chain's.
    virtual QString storedSequence() const = 0;
};

QString orderedRows(Connection& db) {
    return QStringLiteral("%1 ORDER BY %2").arg(selectRows(db), db.backend().rowKey());
}

// Through SQLite's own handle: its text is the stored UTF-8 itself.
class SqliteChainRows final : public ChainRows {
  public:
    explicit SqliteChainRows(Connection& db) : db_(db) {
        const QByteArray statement = orderedRows(db).toUtf8();
        const int prepared = sqlite3_prepare_v2(static_cast<sqlite3*>(db.driverHandle()), statement.constData(),
                                                static_cast<int>(statement.size()), &rows_, nullptr);
        if (prepared != SQLITE_OK) {
            fail(prepared);
        }
    }
    ~SqliteChainRows() override { sqlite3_finalize(rows_); }

    bool next(ChainRow& row) override {
        const int stepped = sqlite3_step(rows_);
        if (stepped == SQLITE_DONE) {
            return false;
        }
        if (stepped != SQLITE_ROW) {
            fail(stepped);
        }
        row.hasSequence = sqlite3_column_type(rows_, 0) != SQLITE_NULL;
        row.sequence = sqlite3_column_int64(rows_, 0);
        for (int field = 0; field < kChainFields; ++field) {
            row.fields[field] = text(field + 1);
        }
        row.hash = text(kChainFields + 1);
        return true;
    }

    QString storedSequence() const override { return QString::fromUtf8(text(0)); }

  private:
    QByteArrayView text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(rows_, column));
        return {bytes, sqlite3_column_bytes(rows_, column)};
    }

    [[noreturn]] void fail(int code) const {
        const QSqlError error = sqliteErrorOf(code);
        const QString reason = db_.backend().reasonOf(error);
        throw StoreError(QStringLiteral("读取户籍数据库失败：%1").arg(reason),
                         db_.backend().isBusy(error) ? StoreError::Kind::Busy : StoreError::Kind::Failed);
    }

    Connection& db_;
    sqlite3_stmt* rows_ = nullptr;
};

// Through Qt's driver, for every other engine.
class QueryChainRows final : public ChainRows {
  public:
    explicit QueryChainRows(Connection& db) : rows_(db.run(orderedRows(db))) {}

    bool next(ChainRow& row) override {
        if (!rows_.next()) {
            return false;
        }
        row.hasSequence = !rows_.isNull(0);
        row.sequence = rows_.value(0).toLongLong();
        for (int field = 0; field < kChainFields; ++field) {
            text_[field] = rows_.value(field + 1).toString().toUtf8();
            row.fields[field] = text_[field];
        }
        text_[kChainFields] = rows_.value(kChainFields + 1).toString().toUtf8();
        row.hash = text_[kChainFields];
        return true;
    }

    QString storedSequence() const override { return rows_.value(0).toString(); }

  private:
    QSqlQuery rows_;
    std::array<QByteArray, kChainFields + 1> text_;
};

std::unique_ptr<ChainRows> chainRows(Connection& db) {
    if (db.backend().driverName() == QLatin1String("QSQLITE")) {
        return std::make_unique<SqliteChainRows>(db);
    }
    return std::make_unique<QueryChainRows>(db);
}

QString describe(const ChainRow& row) {
    return QStringLiteral("%1，%2，%3")
        .arg(QString::fromUtf8(row.fields[0]), QString::fromUtf8(row.fields[2]), QString::fromUtf8(row.fields[4]));
}

void appendField(std::string& bytes, QByteArrayView field) {
    char length[4];
    qToBigEndian(static_cast<quint32>(field.size()), length);
    bytes.append(length, sizeof length);
    bytes.append(field.data(), static_cast<std::size_t>(field.size()));
}

// Works through the chain row by row, as chainHash hashes a row when it is written.
class ChainWalk {
  public:
    ChainWalk() { input_.reserve(4096); }

    // The verdict the row gives, or none while the chain holds.
    std::optional<Verdict> judge(const ChainRow& row, const ChainRows& rows) {
        const qint64 count = expected_ - 1;
        if (!row.hasSequence || row.sequence < expected_) {
            return verdict(Verdict::Outcome::Inserted, count, row.sequence,
                           QStringLiteral("操作日志中有插入的记录：序号 %1（%2）不属于哈希链。")
                               .arg(rows.storedSequence(), describe(row)));
        }
        if (row.sequence > expected_) {
            const QString missing = row.sequence == expected_ + 1
                                        ? QStringLiteral("第 %1 条记录").arg(expected_)
                                        : QStringLiteral("第 %1 至 %2 条记录").arg(expected_).arg(row.sequence - 1);
            return verdict(Verdict::Outcome::Removed, count, expected_,
                           QStringLiteral("操作日志有记录被删除：%1不见了。").arg(missing));
        }
        if (!holdsItsHash(row)) {
            return verdict(Verdict::Outcome::Altered, count, row.sequence,
                           QStringLiteral("操作日志被改动过：第 %1 条记录（%2）与哈希链不符。")
                               .arg(row.sequence)
                               .arg(describe(row)));
        }
        ++expected_;
        return std::nullopt;
    }

    qint64 rows() const { return expected_ - 1; }

  private:
    // The previous row's hash and this row's content, hashed in one call; on a match the hash is the
    // next row's previous one.
    bool holdsItsHash(const ChainRow& row) {
        input_.resize(previousBytes_);
        char number[24];
        const auto written = std::to_chars(std::begin(number), std::end(number), row.sequence);
        appendField(input_, QByteArrayView(number, written.ptr - number));
        for (QByteArrayView field : row.fields) {
            appendField(input_, field);
        }
        unsigned char hash[kHashBytes];
        crypto_generichash(hash, kHashBytes, reinterpret_cast<const unsigned char*>(input_.data()),
                           static_cast<unsigned long long>(input_.size()), nullptr, 0);
        // Lower-case hex, as the row was written.
        constexpr qsizetype kHexDigits = 2 * qsizetype{kHashBytes};
        char hex[kHexDigits + 1];
        sodium_bin2hex(hex, sizeof hex, hash, kHashBytes);
        if (row.hash != QByteArrayView(hex, kHexDigits)) {
            return false;
        }
        input_.assign(reinterpret_cast<const char*>(hash), kHashBytes);
        previousBytes_ = kHashBytes;
        return true;
    }

    qint64 expected_ = 1;
    // The previous row's hash, then this row's content.
    std::string input_;
    std::size_t previousBytes_ = 0;
};

}  // namespace

Verdict verify(Connection& db, const RowSeen& eachRow) {
    if (!hasOperatorLog(db)) {
        return verdict(Verdict::Outcome::Missing, 0, 0, QStringLiteral("户籍数据库中还没有操作日志。"));
    }
    const std::unique_ptr<ChainRows> rows = chainRows(db);
    ChainWalk walk;
    std::optional<Verdict> found;
    ChainRow row;
    while (rows->next(row)) {
        if (eachRow) {
            eachRow(row.sequence, row.hash);
        }
        if (!found) {
            found = walk.judge(row, *rows);
        } else if (!eachRow) {
            break;
        }
    }
    if (found) {
        return *found;
    }
    return verdict(Verdict::Outcome::Intact, walk.rows(), 0,
                   QStringLiteral("操作日志完好：共 %1 条记录，哈希链没有断开。").arg(walk.rows()));
}

}  // namespace huji::store::oplog
