/*
 * Serves the rows of one register table to Qt's item views, a page at a time, as cells are asked
 * for. A model either counts its rows when it opens, or shows the first page at once and leaves
 * the count to another thread until more rows are wanted. Changing the view or refreshing drops
 * the pages and counts again inside a model reset. Methods that Qt's views call turn a StoreError
 * into the readFailed signal, while the others let it reach their caller. DataEnvironment1 makes
 * the models and decides which columns they may show.
 */
#include "store/dataenvironment.h"

#include <QColor>
#include <algorithm>
#include <limits>
#include <system_error>

#include "store/backend.h"
#include "store/connection.h"
#include "store/errors.h"

namespace huji::store {

namespace {
// Looked up by exact name among the model's columns, so it must be spelled as the table spells it.
const QString kMovedOutColumn = QStringLiteral("是否已迁出");
// Moved-out rows stay in the lists, in a grey that still reads well on the grid's white.
const QColor kMovedOutText(0x80, 0x80, 0x80);
}  // namespace

// The same text as kMovedOutFlag in columns.h; if the two differed, moved-out rows would lose
// their grey.
const QString RegisterTableModel::kMovedOutValue = QStringLiteral("是");

// The page size is raised to at least 1 because row numbers are divided by it. A StoreError while
// opening or reading leaves the constructor, so no model is made.
RegisterTableModel::RegisterTableModel(RegisterTable table, const QStringList& columns, ModelReading reading,
                                       QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      columns_(columns),
      pageRows_(std::max(1, reading.pageRows)),
      shown_(reading.shown) {
    // When the chosen columns leave the flag out, indexOf() gives -1 and movedOut() answers false
    // for every row.
    if (table == RegisterTable::Households || table == RegisterTable::Persons) {
        movedOutColumn_ = static_cast<int>(columns_.indexOf(kMovedOutColumn));
    }
    Connection db = OpenDatabase();
    if (shown_ == RowsShown::FirstPageFirst) {
        readFirstPage(db);
        if (!counted_) {
            countAside();
        }
        return;
    }
    countRows(db, 0);
    // The first page is wanted at once by every view: read it while the connection is open.
    if (rows_ > 0) {
        remember(0, std::move(readPages(db, 0, 1).front()));
    }
}

// Inside a ReadingSpan the work shares the span's connection; otherwise one is opened for this
// call and closed on return, so the work must not keep a query beyond it.
void RegisterTableModel::onConnection(const std::function<void(Connection& db)>& work) const {
    if (held_ != nullptr) {
        work(*held_);
        return;
    }
    Connection db = OpenDatabase();
    work(db);
}

void RegisterTableModel::countAside() {
    try {
        // The task takes the table by value and opens its own connection, because a Qt database
        // connection belongs to the thread that made it. The future from std::async waits in its
        // destructor, so destroying the model can last until the count ends.
        countingAside_ = std::async(std::launch::async, [table = table_] {
            Connection db = OpenDatabase();
            extentOf(db, table, db.backend().changeStamp(db.where()));
        });
    } catch (const std::system_error&) {
        // No thread to spare: the table is counted when its count is asked for.
    }
}

void RegisterTableModel::waitForCountAside() {
    if (!countingAside_.valid()) {
        return;
    }
    try {
        countingAside_.get();
    } catch (const StoreError&) {
        // The caller counts the table itself next, and a failure reaches the operator from there.
    }
}

void RegisterTableModel::count() {
    if (counted_) {
        return;
    }
    // Only the whole table opened on its first page is shown uncounted. Taken under the same stamp, the
    // count aside is the one kept.
    waitForCountAside();
    // Stamp and extent are read over one connection before any reset begins, so a failure here
    // leaves the rows shown as they were.
    std::optional<RegisterStamp> stamp;
    Extent extent;
    onConnection([&](Connection& db) {
        stamp = db.backend().changeStamp(db.where());
        extent = extentOf(db, table_, stamp);
    });
    // An empty stamp proves nothing about the register, so it takes the path that reads again.
    if (stamp && stamp == stampWhenRead_) {
        takeExtent(extent);
        return;
    }
    // The first page may no longer be what the register holds: the rows shown are read again.
    beginResetModel();
    forgetPages();
    takeExtent(extent);
    // Rows may have gone since the first page was read: with 100 shown and 80 counted, 80 remain.
    rows_ = std::min(rows_, extent.rows);
    stampWhenRead_ = stamp;
    endResetModel();
}

// Takes a row index, not a count, and only ever adds rows. With 200 shown and 1000 counted, row
// 399 makes wanted 400 and inserts rows 200 to 399, since Qt's last index is inclusive. The sum is
// made in 64 bits because showAllRows() passes the largest int, where adding 1 would overflow.
void RegisterTableModel::showRowsThrough(int row) {
    const bool allBefore = allRowsShown();
    count();
    const int wanted = static_cast<int>(std::min<qint64>(*counted_, static_cast<qint64>(row) + 1));
    if (wanted > rows_) {
        beginInsertRows({}, rows_, wanted - 1);
        rows_ = wanted;
        endInsertRows();
    }
    // allBefore was taken before count(), so the signal marks the step to completeness and is not
    // repeated by later calls.
    if (!allBefore && allRowsShown()) {
        Q_EMIT allRowsJoined();
    }
}

void RegisterTableModel::showAllRows() {
    showRowsThrough(std::numeric_limits<int>::max());
}

bool RegisterTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !allRowsShown();
}

void RegisterTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    try {
        // With 100 rows shown and a kRowsFetched of 50, this asks for row 149, which makes 150
        // rows.
        showRowsThrough(rows_ + kRowsFetched - 1);
    } catch (const StoreError& error) {
        Q_EMIT readFailed(error.message());
    }
}

int RegisterTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int RegisterTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && role == Qt::ForegroundRole) {
        return movedOut(index.row()) ? QVariant(kMovedOutText) : QVariant();
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    try {
        // With pages of 100, row 250 is offset 50 of page 2. A page shorter than expected gives an
        // empty cell.
        const Page& rows = page(index.row() / pageRows_);
        const auto offset = static_cast<std::size_t>(index.row() % pageRows_);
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

// Unlike data(), this lets a StoreError through, so a caller can tell a failed read from an empty
// row.
QStringList RegisterTableModel::rowValues(int row) const {
    const Page& rows = page(row / pageRows_);
    const auto offset = static_cast<std::size_t>(row % pageRows_);
    return offset < rows.size() ? rows[offset] : QStringList{};
}

bool RegisterTableModel::movedOut(int row) const {
    if (movedOutColumn_ < 0 || row < 0 || row >= rows_) {
        return false;
    }
    try {
        const Page& rows = page(row / pageRows_);
        const auto offset = static_cast<std::size_t>(row % pageRows_);
        return offset < rows.size() && rows[offset].value(movedOutColumn_) == kMovedOutValue;
    } catch (const StoreError& error) {
        Q_EMIT readFailed(error.message());
        return false;
    }
}

void RegisterTableModel::readView(const ListView& view, int shown) {
    const ListView previous = view_;
    beginResetModel();
    view_ = view;
    forgetPages();
    try {
        onConnection([&](Connection& db) { countRows(db, shown); });
    } catch (const StoreError&) {
        // The old view comes back, but its pages are already dropped. The reset must be closed on
        // this path too, or attached views would stay in the middle of it.
        view_ = previous;
        endResetModel();
        throw;
    }
    endResetModel();
}

void RegisterTableModel::setView(const ListView& view) {
    readView(view, 0);
}

void RegisterTableModel::refresh() {
    // Dropped before the reading, so that it cannot rest on answers kept from before the refresh.
    pinyinKeys_.reset();
    serverPinyin_.reset();
    readView(view_, rows_);
}

void RegisterTableModel::sort(int column, Qt::SortOrder order) {
    ListView view = view_;
    // A column outside the list becomes -1, the value Qt uses for no sort column.
    view.sortColumn = column >= 0 && column < columns_.size() ? column : -1;
    view.descending = order == Qt::DescendingOrder;
    try {
        setView(view);
    } catch (const StoreError& error) {
        Q_EMIT readFailed(error.message());
    }
}

RegisterTableModel::ReadingSpan::ReadingSpan(const RegisterTableModel& model)
    : model_(model), previous_(model.held_), db_(std::make_unique<Connection>(OpenDatabase())) {
    // Reached only once the connection is open, so a failed opening leaves held_ unchanged.
    model_.held_ = db_.get();
}

RegisterTableModel::ReadingSpan::~ReadingSpan() {
    // Runs before db_ is destroyed, so held_ never points at a closed connection. Nested spans
    // must end in reverse order, and the model must outlive them.
    model_.held_ = previous_;
}

namespace {
// 用户表 shows its names only: hashes never leave the store.
QStringList shownColumns(RegisterTable table) {
    return table == RegisterTable::Users ? QStringList{QStringLiteral("用户名")} : tableColumns(table);
}
}  // namespace

std::unique_ptr<RegisterTableModel> DataEnvironment1::open(RegisterTable table, ModelReading reading) {
    return std::make_unique<RegisterTableModel>(table, shownColumns(table), reading);
}

// Keeps the order asked for and silently drops unknown and repeated names: for 用户表, asking for 密码,
// 用户名, 用户名 leaves 用户名 alone. If nothing matches, the model has no columns.
std::unique_ptr<RegisterTableModel> DataEnvironment1::openColumns(RegisterTable table, const QStringList& columns,
                                                                  ModelReading reading) {
    const QStringList available = shownColumns(table);
    QStringList chosen;
    for (const QString& column : columns) {
        if (available.contains(column) && !chosen.contains(column)) {
            chosen << column;
        }
    }
    return std::make_unique<RegisterTableModel>(table, chosen, reading);
}

}  // namespace huji::store
