#include "store/dataenvironment.h"

#include <QSqlQuery>

#include "store/connection.h"
#include "store/errors.h"

namespace huji::store {

namespace {
QString quotedColumns(const QStringList& columns) {
    return columns.join(QStringLiteral(", "));
}
}  // namespace

RegisterTableModel::RegisterTableModel(RegisterTable table, const QStringList& columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(columns) {
    Connection db = OpenDatabase();
    QSqlQuery extent = db.run(QStringLiteral("SELECT count(*), min(rowid), max(rowid) FROM %1").arg(tableName(table_)));
    if (RecordExists(extent)) {
        rows_ = extent.value(0).toInt();
        firstRowid_ = extent.value(1).toLongLong();
        contiguous_ = rows_ == 0 || extent.value(2).toLongLong() - firstRowid_ + 1 == rows_;
    }
    knownPageStarts_[0] = firstRowid_;
}

int RegisterTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int RegisterTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    try {
        const Page& rows = page(index.row() / kPageRows);
        const auto offset = static_cast<std::size_t>(index.row() % kPageRows);
        if (offset >= rows.size()) {
            return {};
        }
        return rows[offset].value(index.column());
    } catch (const StoreError& error) {
        Q_EMIT readFailed(error.message());
        return {};
    }
}

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return columns_.value(section);
    }
    return section + 1;
}

Qt::ItemFlags RegisterTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QStringList RegisterTableModel::rowValues(int row) const {
    const Page& rows = page(row / kPageRows);
    const auto offset = static_cast<std::size_t>(row % kPageRows);
    return offset < rows.size() ? rows[offset] : QStringList{};
}

int RegisterTableModel::countWithValue(const QString& column) const {
    if (!tableColumns(table_).contains(column)) {
        return 0;
    }
    Connection db = OpenDatabase();
    QSqlQuery count = db.run(QStringLiteral("SELECT count(%1) FROM %2").arg(column, tableName(table_)));
    return RecordExists(count) ? count.value(0).toInt() : 0;
}

const RegisterTableModel::Page& RegisterTableModel::page(int number) const {
    auto cached = pages_.find(number);
    if (cached != pages_.end()) {
        recentPages_.remove(number);
        recentPages_.push_front(number);
        return cached->second;
    }
    Page rows = readPage(number);
    if (static_cast<int>(pages_.size()) >= kCachedPages) {
        pages_.erase(recentPages_.back());
        recentPages_.pop_back();
    }
    recentPages_.push_front(number);
    return pages_.emplace(number, std::move(rows)).first->second;
}

qint64 RegisterTableModel::pageStart(int number) const {
    if (contiguous_) {
        return firstRowid_ + static_cast<qint64>(number) * kPageRows;
    }
    auto known = knownPageStarts_.upper_bound(number);
    --known;  // page 0 is always known
    if (known->first == number) {
        return known->second;
    }
    // Rows were deleted somewhere: skip along the rowid index from the nearest page start we know.
    Connection db = OpenDatabase();
    QSqlQuery start = db.run(
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1 OFFSET ?").arg(tableName(table_)),
        {known->second, static_cast<qint64>(number - known->first) * kPageRows});
    const qint64 rowid = RecordExists(start) ? start.value(0).toLongLong() : known->second;
    knownPageStarts_[number] = rowid;
    return rowid;
}

RegisterTableModel::Page RegisterTableModel::readPage(int number) const {
    const qint64 start = pageStart(number);
    Connection db = OpenDatabase();
    QSqlQuery rows = db.run(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid LIMIT %3")
                                .arg(quotedColumns(columns_), tableName(table_))
                                .arg(kPageRows),
                            {start});
    Page page;
    page.reserve(kPageRows);
    qint64 last = start - 1;
    while (rows.next()) {
        last = rows.value(0).toLongLong();
        QStringList values;
        values.reserve(columns_.size());
        for (int column = 1; column <= columns_.size(); ++column) {
            values << rows.value(column).toString();
        }
        page.push_back(std::move(values));
    }
    if (static_cast<int>(page.size()) == kPageRows) {
        knownPageStarts_[number + 1] = last + 1;
    }
    return page;
}

std::unique_ptr<RegisterTableModel> DataEnvironment1::open(RegisterTable table) {
    QStringList columns = tableColumns(table);
    if (table == RegisterTable::Users) {
        columns = {QStringLiteral("用户名")};
    }
    return std::make_unique<RegisterTableModel>(table, columns);
}

std::unique_ptr<RegisterTableModel> DataEnvironment1::Command1() {
    return open(RegisterTable::Households);
}
std::unique_ptr<RegisterTableModel> DataEnvironment1::Command2() {
    return open(RegisterTable::Persons);
}
std::unique_ptr<RegisterTableModel> DataEnvironment1::Command3() {
    return open(RegisterTable::Users);
}
std::unique_ptr<RegisterTableModel> DataEnvironment1::Command4() {
    return open(RegisterTable::MovedOutHouseholds);
}
std::unique_ptr<RegisterTableModel> DataEnvironment1::Command5() {
    return open(RegisterTable::MovedOutPersons);
}

}  // namespace huji::store
