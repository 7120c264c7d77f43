#include <QSet>
#include <QSqlQuery>
#include <limits>
#include <map>
#include <vector>

#include "store/backend.h"
#include "store/columns.h"
#include "store/oplog.h"
#include "store/oplogrows.h"
#include "store/schema.h"
#include "store/serveraccounts.h"

// The log as the viewer, the login and a record's history read it.
namespace huji::store::oplog {

// The columns with the row key last. Rows are ordered by the key: appends take turns, so it grows
// with the chain, and every index holds it, so no index of its own is needed.
QString selectRows(Connection& db) {
    return QStringLiteral("SELECT %1, %2 FROM 操作日志").arg(columns::logRows().list(), db.backend().rowKey());
}

namespace {

// A row as selectRows() reads it: the columns, then the row key.
Row readRow(const QSqlQuery& query) {
    Row row = columns::logRows().read(query);
    row.position = query.value(static_cast<int>(columns::logRows().columns().size())).toLongLong();
    return row;
}

QList<Row> readRows(QSqlQuery query) {
    QList<Row> rows;
    while (query.next()) {
        rows << readRow(query);
    }
    return rows;
}

// What a login's wait is judged by: the kind of each recent login row and when it was written.
const ColumnTable<Row>& loginColumns() {
    static const ColumnTable<Row> kLogins =
        columns::logRows().only({QStringLiteral("操作"), QStringLiteral("排序时间")});
    return kLogins;
}

}  // namespace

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
        return db.run(QStringLiteral("SELECT %1 FROM 近来登录(?, ?, ?)").arg(loginColumns().list()),
                      {name, from, atMost});
    }
    // A login's row and a refused one's both name the user as the record, which the record index finds.
    return db.run(loginColumns().select() + QStringLiteral(" WHERE 对象 = ? AND 操作 IN (?, ?) "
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
    while (rows.next()) {
        const Row row = loginColumns().read(rows);
        if (row.kind != kinds::kFailedLogin) {
            break;
        }
        if (failed.count == 0) {
            failed.newest = QDateTime::fromString(row.sortableTime, kSortableTimeFormat);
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

}  // namespace huji::store::oplog
