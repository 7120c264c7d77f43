#include "store/oplog.h"

#include <sodium.h>

#include <QSet>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtEndian>
#include <limits>
#include <map>
#include <vector>

#include "store/backend.h"
#include "store/errors.h"
#include "store/schema.h"
#include "store/serveraccounts.h"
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

QString describe(const Row& row) {
    return QStringLiteral("%1，%2，%3").arg(row.time, row.user, row.kind);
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
        kClearRegister,   kClearUsers,   kClearAll,      kAddUser,         kChangePassword,   kDeleteUser};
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

Verdict verify(Connection& db) {
    if (!hasOperatorLog(db)) {
        return verdict(Verdict::Outcome::Missing, 0, 0, QStringLiteral("户籍数据库中还没有操作日志。"));
    }
    QSqlQuery rows = db.run(QStringLiteral("%1 ORDER BY %2").arg(selectRows(db), db.backend().rowKey()));
    qint64 expected = 1;
    QByteArray previous;
    while (rows.next()) {
        const Row row = readRow(rows);
        const qint64 count = expected - 1;
        if (rows.value(0).isNull() || row.sequence < expected) {
            return verdict(Verdict::Outcome::Inserted, count, row.sequence,
                           QStringLiteral("操作日志中有插入的记录：序号 %1（%2）不属于哈希链。")
                               .arg(rows.value(0).toString(), describe(row)));
        }
        if (row.sequence > expected) {
            const QString missing = row.sequence == expected + 1
                                        ? QStringLiteral("第 %1 条记录").arg(expected)
                                        : QStringLiteral("第 %1 至 %2 条记录").arg(expected).arg(row.sequence - 1);
            return verdict(Verdict::Outcome::Removed, count, expected,
                           QStringLiteral("操作日志有记录被删除：%1不见了。").arg(missing));
        }
        if (chainHash(previous, row) != row.hash) {
            return verdict(Verdict::Outcome::Altered, count, row.sequence,
                           QStringLiteral("操作日志被改动过：第 %1 条记录（%2）与哈希链不符。")
                               .arg(row.sequence)
                               .arg(describe(row)));
        }
        previous = hashBytes(row.hash);
        ++expected;
    }
    return verdict(Verdict::Outcome::Intact, expected - 1, 0,
                   QStringLiteral("操作日志完好：共 %1 条记录，哈希链没有断开。").arg(expected - 1));
}

}  // namespace huji::store::oplog
