#include "store/dataenvironment.h"

#include <QColor>
#include <QMutex>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

#include "store/backend.h"
#include "store/collation.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/pgcatalogue.h"
#include "store/pgprogramcode.h"
#include "store/theregister.h"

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

// Columns a typed text matches at their beginning (their indexes find the rows), and the column it
// matches anywhere in.
const QStringList kPrefixColumns = {QStringLiteral("户号"), QStringLiteral("姓名"), QStringLiteral("户主姓名"),
                                    QStringLiteral("身份证号"), QStringLiteral("用户名")};
const QString kAddressColumn = QStringLiteral("住址");
const QString kMovedOutColumn = QStringLiteral("是否已迁出");
const QString kMovedOutValue = QStringLiteral("是");
// Moved-out rows stay in the lists, in a grey that still reads well on the grid's white.
const QColor kMovedOutText(0x80, 0x80, 0x80);
// Numbers and dates are ordered as written; every other column holds Chinese text.
const QStringList kColumnsOrderedAsWritten = {QStringLiteral("户号"),     QStringLiteral("身份证号"),
                                              QStringLiteral("出生日期"), QStringLiteral("登记日期"),
                                              QStringLiteral("迁入日期"), QStringLiteral("迁出日期")};
// What a server's initials leave out of a name: all but Han characters, Latin letters and digits.
const QString kNeitherHanNorLetters =
    QStringLiteral("[^0-9A-Za-z\\u3400-\\u9fff\\uf900-\\ufaff\\U00020000-\\U000323af]");
// The server's ICU collation for Chinese, which orders by pinyin: written as the program's indexes are.
QString serverPinyin(const QString& expression) {
    return QStringLiteral("(%1::text COLLATE pg_catalog.\"%2\")").arg(expression, pg::pinyinCollation());
}

// Everything after the prefix sorts below the prefix followed by the last code point, so one index range
// holds exactly the texts that begin with it, whatever characters it holds.
QString afterEveryContinuation(const QString& prefix) {
    return prefix + QString::fromUcs4(U"\U0010FFFF");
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

// A LIKE pattern of a text that is to match as typed, anywhere.
QString containsPattern(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}
}  // namespace

RegisterTableModel::RegisterTableModel(RegisterTable table, const QStringList& columns, ModelReading reading,
                                       QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(columns), pageRows_(std::max(1, reading.pageRows)) {
    if (table == RegisterTable::Households || table == RegisterTable::Persons) {
        movedOutColumn_ = static_cast<int>(columns_.indexOf(kMovedOutColumn));
    }
    Connection db = OpenDatabase();
    if (reading.shown == RowsShown::FirstPageFirst) {
        readFirstPage(db);
        return;
    }
    countRows(db);
    // The first page is wanted at once by every view: read it while the connection is open.
    if (rows_ > 0) {
        remember(0, std::move(readPages(db, 0, 1).front()));
    }
}

void RegisterTableModel::countRows(Connection& db) {
    allRowsShown_ = true;
    if (!view_.isWholeTable()) {
        QVariantList values;
        const QString condition = viewCondition(db, values);
        rows_ = static_cast<int>(
            singleNumber(db, QStringLiteral("SELECT count(*) FROM %1%2").arg(tableName(table_), condition), values));
        return;
    }
    stampWhenRead_ = db.backend().changeStamp(db.location());
    const Extent extent = extentOf(db, stampWhenRead_);
    rows_ = extent.rows;
    takeExtent(extent);
}

void RegisterTableModel::takeExtent(const Extent& extent) {
    allRowsShown_ = true;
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
    stampWhenRead_ = db.backend().changeStamp(db.location());
    rows_ = static_cast<int>(remember(0, std::move(readPages(db, 0, 1).front())).size());
    allRowsShown_ = rows_ < pageRows_;
}

RegisterTableModel::Extent RegisterTableModel::extentOf(Connection& db,
                                                        const std::optional<RegisterStamp>& stamp) const {
    // Counting a large table takes longer than reading a page of it, so a count is kept for as long
    // as the register has not changed. The stamp is taken first: a change written while counting
    // shows as a change at the next opening.
    struct Counted {
        QString location;
        RegisterStamp stamp;
        Extent extent;
    };
    static QMutex guard;
    static std::map<RegisterTable, Counted> counted;
    {
        const QMutexLocker locked(&guard);
        auto known = counted.find(table_);
        if (stamp && known != counted.end() && known->second.location == db.location() &&
            known->second.stamp == *stamp) {
            return known->second.extent;
        }
    }
    Extent extent;
    // Three statements, not one: beside min and max, count(*) can no longer take the engine's
    // shortcut and decodes every row of an index instead.
    const QString table = tableName(table_);
    const QString key = db.backend().rowKey();
    extent.rows = static_cast<int>(singleNumber(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)));
    if (extent.rows > 0) {
        extent.firstKey = singleNumber(db, QStringLiteral("SELECT min(%1) FROM %2").arg(key, table));
        const qint64 lastKey = singleNumber(db, QStringLiteral("SELECT max(%1) FROM %2").arg(key, table));
        extent.contiguous = lastKey - extent.firstKey + 1 == extent.rows;
    }
    if (stamp) {
        const QMutexLocker locked(&guard);
        counted[table_] = {db.location(), *stamp, extent};
    }
    return extent;
}

template <typename Work>
auto RegisterTableModel::onConnection(const Work& work) const {
    if (held_ != nullptr) {
        return work(*held_);
    }
    Connection db = OpenDatabase();
    return work(db);
}

void RegisterTableModel::showAllRows() {
    if (allRowsShown_) {
        return;
    }
    std::optional<RegisterStamp> stamp;
    const Extent extent = onConnection([&](Connection& db) {
        stamp = db.backend().changeStamp(db.location());
        return extentOf(db, stamp);
    });
    if (!stamp || stamp != stampWhenRead_) {
        // The first page may no longer be what the register holds: everything is read again.
        beginResetModel();
        forgetPages();
        rows_ = extent.rows;
        takeExtent(extent);
        stampWhenRead_ = stamp;
        endResetModel();
        Q_EMIT allRowsJoined();
        return;
    }
    takeExtent(extent);
    if (extent.rows > rows_) {
        beginInsertRows({}, rows_, extent.rows - 1);
        rows_ = extent.rows;
        endInsertRows();
    }
    Q_EMIT allRowsJoined();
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

QStringList RegisterTableModel::rowValues(int row) const {
    const Page& rows = page(row / pageRows_);
    const auto offset = static_cast<std::size_t>(row % pageRows_);
    return offset < rows.size() ? rows[offset] : QStringList{};
}

int RegisterTableModel::countWithValue(const QString& column) const {
    if (!tableColumns(table_).contains(column)) {
        return 0;
    }
    const QString statement = QStringLiteral("SELECT count(%1) FROM %2").arg(column, tableName(table_));
    return onConnection([&](Connection& db) { return static_cast<int>(singleNumber(db, statement)); });
}

void RegisterTableModel::forgetPages() {
    pages_.clear();
    recentPages_.clear();
}

void RegisterTableModel::setView(const ListView& view) {
    const ListView previous = view_;
    beginResetModel();
    view_ = view;
    forgetPages();
    try {
        onConnection([this](Connection& db) {
            countRows(db);
            return true;
        });
    } catch (const StoreError&) {
        view_ = previous;
        endResetModel();
        throw;
    }
    endResetModel();
}

void RegisterTableModel::refresh() {
    pinyinKeys_.reset();
    serverPinyin_.reset();
    setView(view_);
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

PinyinKeys RegisterTableModel::pinyinKeys(Connection& db) const {
    if (!pinyinKeys_) {
        pinyinKeys_ = pinyinKeysOf(db);
    }
    return *pinyinKeys_;
}

bool RegisterTableModel::serverOrdersByPinyin(Connection& db) const {
    if (!serverPinyin_) {
        serverPinyin_ = pg::hasPinyinCollation(db);
    }
    return *serverPinyin_;
}

QString RegisterTableModel::rowKeyOf(Connection& db) const {
    return tableName(table_) + QLatin1Char('.') + db.backend().rowKey();
}

void RegisterTableModel::sort(int column, Qt::SortOrder order) {
    ListView view = view_;
    view.sortColumn = column >= 0 && column < columns_.size() ? column : -1;
    view.descending = order == Qt::DescendingOrder;
    try {
        setView(view);
    } catch (const StoreError& error) {
        Q_EMIT readFailed(error.message());
    }
}

QString RegisterTableModel::viewCondition(Connection& db, QVariantList& values) const {
    QStringList conditions;
    if (!view_.find.isEmpty()) {
        conditions << findCondition(db, values);
    }
    if (movedOutColumn_ >= 0 && view_.movedOut == MovedOutRows::MovedOut) {
        conditions << QStringLiteral("%1 = ?").arg(kMovedOutColumn);
        values << kMovedOutValue;
    } else if (movedOutColumn_ >= 0 && view_.movedOut == MovedOutRows::Staying) {
        conditions << QStringLiteral("(%1 IS NULL OR %1 <> ?)").arg(kMovedOutColumn);
        values << kMovedOutValue;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString RegisterTableModel::findCondition(Connection& db, QVariantList& values) const {
    QStringList matches;
    const bool initials = pinyin::canBeInitials(view_.find);
    for (const QString& column : columns_) {
        if (kPrefixColumns.contains(column)) {
            matches << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column);
            values << view_.find << afterEveryContinuation(view_.find);
        } else if (column == kAddressColumn) {
            matches << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
            values << containsPattern(view_.find);
        }
        if (initials && !pinyinKeyTable(table_, column).isEmpty()) {
            matches << initialsCondition(db, column, values);
        }
    }
    // A person lives at the household's address: its households are found as the household list finds them.
    if (table_ == RegisterTable::Persons && columns_.contains(QStringLiteral("户号"))) {
        matches << QStringLiteral("户号 IN (SELECT 户号 FROM 户口表 WHERE 住址 LIKE ? ESCAPE '\\')");
        values << containsPattern(view_.find);
    }
    // A table without a column to look in has no row that matches.
    return matches.isEmpty() ? QStringLiteral("0 = 1")
                             : QLatin1Char('(') + matches.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString RegisterTableModel::initialsCondition(Connection& db, const QString& column, QVariantList& values) const {
    if (db.backend().isServer() && !serverOrdersByPinyin(db)) {
        // Without the collation the server cannot tell a character's pinyin.
        return QStringLiteral("0 = 1");
    }
    if (db.backend().isServer()) {
        // Each character in the range of its letter; the first by the index of the names in pinyin order,
        // the others counted, as in a file's initials, among the name's Han characters, letters and digits.
        QStringList letters;
        for (qsizetype at = 0; at < view_.find.size(); ++at) {
            const pinyin::LetterRange range = pinyin::letterRange(view_.find.at(at));
            if (at == 0) {
                letters << QStringLiteral("%1 >= ? AND %1 < ?").arg(serverPinyin(column));
                values << range.from << range.below;
                continue;
            }
            const QString character =
                QStringLiteral("substr(regexp_replace(%1::text, ?, '', 'g'), %2, 1)").arg(column).arg(at + 1);
            letters << QStringLiteral("%1 >= ? AND %1 < ?").arg(serverPinyin(character));
            values << kNeitherHanNorLetters << range.from << kNeitherHanNorLetters << range.below;
        }
        return QLatin1Char('(') + letters.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    const QString typed = view_.find.toLower();
    values << typed << afterEveryContinuation(typed);
    if (pinyinKeys(db) == PinyinKeys::None) {
        return QStringLiteral("(huji_pinyin_initials(%1) >= ? AND huji_pinyin_initials(%1) < ?)").arg(column);
    }
    return QStringLiteral("%1 IN (SELECT 序 FROM %2 WHERE 首字母 >= ? AND 首字母 < ?)")
        .arg(rowKeyOf(db), pinyinKeyTable(table_, column));
}

QString RegisterTableModel::viewOrder(Connection& db, QString& source) const {
    const QString direction = view_.descending ? QStringLiteral(" DESC") : QString();
    const QString rowKey = rowKeyOf(db);
    source = tableName(table_);
    if (view_.sortColumn < 0) {
        return QStringLiteral(" ORDER BY ") + rowKey + direction;
    }
    // Rows of equal value keep the order they were written in, so each page starts where the last ended.
    const QString column = columns_[view_.sortColumn];
    QString ordered = column;
    if (kColumnsOrderedAsWritten.contains(column)) {
        // Numbers and dates as written, by their own indexes where they have one.
    } else if (db.backend().isServer()) {
        // A server built without ICU orders as the database compares.
        ordered = serverOrdersByPinyin(db) ? serverPinyin(column) : column;
    } else if (const QString keys = pinyinKeyTable(table_, column);
               !keys.isEmpty() && pinyinKeys(db) == PinyinKeys::Current) {
        // The keys' own index holds them in order, each with its row's key.
        source = QStringLiteral("%1 JOIN %2 ON %2.序 = %3").arg(tableName(table_), keys, rowKey);
        return QStringLiteral(" ORDER BY %1.键%2, %1.序%2").arg(keys, direction);
    } else {
        ordered = QStringLiteral("huji_pinyin_key(%1)").arg(column);
    }
    return QStringLiteral(" ORDER BY %1%2, %3%2").arg(ordered, direction, rowKey);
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
    std::vector<Page> read = onConnection([&](Connection& db) { return readPages(db, number, count); });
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

RegisterTableModel::ReadingSpan::ReadingSpan(const RegisterTableModel& model)
    : model_(model), previous_(model.held_), db_(std::make_unique<Connection>(OpenDatabase())) {
    model_.held_ = db_.get();
}

RegisterTableModel::ReadingSpan::~ReadingSpan() {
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
