// How a register table model counts its rows and reads them, a page at a time.
#include <QMutex>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

#include "store/backend.h"
#include "store/connection.h"
#include "store/dataenvironment.h"
#include "store/errors.h"

namespace huji::store {

namespace {
QString quotedColumns(const QStringList& columns) {
    return columns.join(QStringLiteral(", "));
}

// The one number a statement yields. Throws StoreError.
qint64 singleNumber(Connection& db, const QString& statement, const QVariantList& values = {}) {
    QSqlQuery query = db.run(statement, values);
    return RecordExists(query) ? query.value(0).toLongLong() : 0;
}

// Columns from `first` on of the row a query stands at, as text (a missing value is the empty text).
QStringList textsFrom(const QSqlQuery& rows, int first, qsizetype count) {
    QStringList texts;
    texts.reserve(count);
    for (int column = first; column < first + count; ++column) {
        texts << rows.value(column).toString();
    }
    return texts;
}

// Pages filled one row after the other, each to its size.
class PageFiller {
  public:
    PageFiller(int pages, int pageRows) : pages_(static_cast<std::size_t>(pages)), pageRows_(pageRows) {}
    // The page the row went to, from 0, and whether it is full now.
    std::pair<int, bool> add(QStringList row) {
        if (static_cast<int>(pages_[filling_].size()) == pageRows_) {
            ++filling_;
        }
        pages_[filling_].push_back(std::move(row));
        return {static_cast<int>(filling_), static_cast<int>(pages_[filling_].size()) == pageRows_};
    }
    std::vector<std::vector<QStringList>> take() { return std::move(pages_); }

  private:
    std::vector<std::vector<QStringList>> pages_;
    int pageRows_;
    std::size_t filling_ = 0;
};
}  // namespace

void RegisterTableModel::countRows(Connection& db, int shown) {
    if (view_.isWholeTable()) {
        waitForCountAside();
        stampWhenRead_ = db.backend().changeStamp(db.where());
        takeExtent(extentOf(db, table_, stampWhenRead_));
    } else {
        QVariantList values;
        const QString condition = viewCondition(db, values);
        counted_ = static_cast<int>(
            singleNumber(db, QStringLiteral("SELECT count(*) FROM %1%2").arg(tableName(table_), condition), values));
    }
    rows_ = shown_ == RowsShown::All ? *counted_ : std::min(*counted_, std::max(pageRows_, shown));
}

void RegisterTableModel::takeExtent(const Extent& extent) {
    counted_ = extent.rows;
    firstKey_ = extent.firstKey;
    contiguous_ = extent.contiguous;
    knownPageStarts_.clear();
    knownPageStarts_[0] = firstKey_;
}

void RegisterTableModel::readFirstPage(Connection& db) {
    // Where the keys begin is not known yet: the first page starts below every key.
    contiguous_ = false;
    knownPageStarts_.clear();
    knownPageStarts_[0] = std::numeric_limits<qint64>::min();
    stampWhenRead_ = db.backend().changeStamp(db.where());
    rows_ = static_cast<int>(remember(0, std::move(readPages(db, 0, 1).front())).size());
    counted_ = rows_ < pageRows_ ? std::optional<int>(rows_) : std::nullopt;
}

RegisterTableModel::Extent RegisterTableModel::extentOf(Connection& db, RegisterTable table,
                                                        const std::optional<RegisterStamp>& stamp) {
    // Counting a large table takes longer than reading a page of it, so a count is kept for as long
    // as the register has not changed. The stamp is taken first: a change written while counting
    // shows as a change at the next opening.
    struct Counted {
        RegisterLocation location;
        RegisterStamp stamp;
        Extent extent;
    };
    static QMutex guard;
    static std::map<RegisterTable, Counted> counted;
    {
        const QMutexLocker locked(&guard);
        auto known = counted.find(table);
        if (stamp && known != counted.end() && known->second.location == db.where() && known->second.stamp == *stamp) {
            return known->second.extent;
        }
    }
    Extent extent;
    // Three statements, not one: beside min and max, count(*) can no longer take the engine's
    // shortcut and decodes every row of an index instead.
    const QString name = tableName(table);
    const QString key = db.backend().rowKey();
    extent.rows = static_cast<int>(singleNumber(db, QStringLiteral("SELECT count(*) FROM %1").arg(name)));
    if (extent.rows > 0) {
        extent.firstKey = singleNumber(db, QStringLiteral("SELECT min(%1) FROM %2").arg(key, name));
        const qint64 lastKey = singleNumber(db, QStringLiteral("SELECT max(%1) FROM %2").arg(key, name));
        extent.contiguous = lastKey - extent.firstKey + 1 == extent.rows;
    }
    if (stamp) {
        const QMutexLocker locked(&guard);
        counted[table] = {db.where(), *stamp, extent};
    }
    return extent;
}

int RegisterTableModel::countWithValue(const QString& column) const {
    if (!tableColumns(table_).contains(column)) {
        return 0;
    }
    const QString statement = QStringLiteral("SELECT count(%1) FROM %2").arg(column, tableName(table_));
    int rows = 0;
    onConnection([&](Connection& db) { rows = static_cast<int>(singleNumber(db, statement)); });
    return rows;
}

void RegisterTableModel::forgetPages() {
    pages_.clear();
    recentPages_.clear();
}

bool RegisterTableModel::forEachRow(const std::function<bool(const QStringList& row)>& take) const {
    Connection db = OpenDatabase();
    QVariantList values;
    const QString condition = viewCondition(db, values);
    QString source;
    const QString order = viewOrder(db, source);
    QSqlQuery rows =
        db.run(QStringLiteral("SELECT %1 FROM %2%3%4").arg(quotedColumns(columns_), source, condition, order), values);
    QStringList row;
    while (rows.next()) {
        row.clear();
        for (int column = 0; column < columns_.size(); ++column) {
            row << rows.value(column).toString();
        }
        if (!take(row)) {
            return false;
        }
    }
    return true;
}

std::vector<RegisterTableModel::Page> RegisterTableModel::readViewPages(Connection& db, int first, int count) const {
    QVariantList values;
    const QString condition = viewCondition(db, values);
    QString source;
    const QString order = viewOrder(db, source);
    values << static_cast<qint64>(first) * pageRows_;
    QSqlQuery rows = db.run(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT %5 OFFSET ?")
                                .arg(quotedColumns(columns_), source, condition, order)
                                .arg(static_cast<qint64>(pageRows_) * count),
                            values);
    PageFiller pages(count, pageRows_);
    while (rows.next()) {
        pages.add(textsFrom(rows, 0, columns_.size()));
    }
    return pages.take();
}

const RegisterTableModel::Page& RegisterTableModel::page(int number) const {
    auto cached = pages_.find(number);
    if (cached != pages_.end()) {
        recentPages_.remove(number);
        recentPages_.push_front(number);
        return cached->second;
    }
    // Reading through a span goes from page to page: the pages after this one come in the same statement.
    const int count = held_ != nullptr ? kPagesReadAhead : 1;
    std::vector<Page> read;
    onConnection([&](Connection& db) { read = readPages(db, number, count); });
    for (int later = count - 1; later > 0; --later) {
        if (!read[static_cast<std::size_t>(later)].empty() && !pages_.contains(number + later)) {
            remember(number + later, std::move(read[static_cast<std::size_t>(later)]));
        }
    }
    return remember(number, std::move(read.front()));
}

const RegisterTableModel::Page& RegisterTableModel::remember(int number, Page rows) const {
    if (static_cast<int>(pages_.size()) >= kCachedPages) {
        pages_.erase(recentPages_.back());
        recentPages_.pop_back();
    }
    recentPages_.push_front(number);
    return pages_.emplace(number, std::move(rows)).first->second;
}

qint64 RegisterTableModel::pageStart(Connection& db, int number) const {
    if (contiguous_) {
        return firstKey_ + static_cast<qint64>(number) * pageRows_;
    }
    auto known = knownPageStarts_.upper_bound(number);
    --known;  // page 0 is always known
    if (known->first == number) {
        return known->second;
    }
    // Rows were deleted somewhere: skip along the row key from the nearest page start we know.
    QSqlQuery start = db.run(QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? ORDER BY %1 LIMIT 1 OFFSET ?")
                                 .arg(db.backend().rowKey(), tableName(table_)),
                             {known->second, static_cast<qint64>(number - known->first) * pageRows_});
    const qint64 key = RecordExists(start) ? start.value(0).toLongLong() : known->second;
    knownPageStarts_[number] = key;
    return key;
}

std::vector<RegisterTableModel::Page> RegisterTableModel::readPages(Connection& db, int first, int count) const {
    // A narrowed or reordered view is paged by its order; the whole table by its row key, which a page
    // starts at without counting the rows before it.
    if (!view_.isWholeTable()) {
        return readViewPages(db, first, count);
    }
    const qint64 start = pageStart(db, first);
    QSqlQuery rows = db.run(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 >= ? ORDER BY %1 LIMIT %4")
                                .arg(db.backend().rowKey(), quotedColumns(columns_), tableName(table_))
                                .arg(static_cast<qint64>(pageRows_) * count),
                            {start});
    PageFiller pages(count, pageRows_);
    while (rows.next()) {
        const auto [page, full] = pages.add(textsFrom(rows, 1, columns_.size()));
        if (full) {
            knownPageStarts_[first + page + 1] = rows.value(0).toLongLong() + 1;
        }
    }
    return pages.take();
}

}  // namespace huji::store
