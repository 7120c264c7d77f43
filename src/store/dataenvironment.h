#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "store/changestamp.h"
#include "store/schema.h"

namespace huji::store {

class Connection;

// Which rows of a table with a moved-out flag a list shows.
enum class MovedOutRows { All, Staying, MovedOut };

// What the operator asked a list to show: the rows that match the typed text, in the order of one
// column. Without either, every row in the order it was written.
struct ListView {
    // A prefix of a name, identity card number or household number, a part of an address (for persons,
    // their household's), or the pinyin initials of a name ("zs" for 张三); every character stands for
    // itself (`%` and `_` too).
    QString find;
    // The column the rows are ordered by (an index into the model's columns), -1 for the written order.
    // Chinese text is ordered by pinyin; numbers and dates as written.
    int sortColumn = -1;
    bool descending = false;
    MovedOutRows movedOut = MovedOutRows::All;

    bool isWholeTable() const { return find.isEmpty() && sortColumn < 0 && movedOut == MovedOutRows::All; }
};

// How many of its rows a model shows when it opens: all of them, counted at once, or only the rows of
// its first page, more joining as a view scrolls to them (`fetchMore`) or when all are asked for
// (`showAllRows`). A view of a large table paints its first rows sooner without first counting the
// table, and never lays out a heading for rows the operator has not come to.
enum class RowsShown { All, FirstPageFirst };

// How a model reads its table: which rows it shows when it opens, and how many rows it reads at a
// time (a report reads a printed page's worth, a list a few screens').
struct ModelReading {
    static constexpr int kListPageRows = 256;
    RowsShown shown = RowsShown::All;
    int pageRows = kListPageRows;
};

// A read-only view of one whole table of the register, in the order its rows were written (by the
// backend's row key).
// It reads pages of rows on short connections as they are asked for and keeps only a bounded
// number of pages, so a table of a million rows opens at once and never sits in memory whole.
class RegisterTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int kPageRows = ModelReading::kListPageRows;
    static constexpr int kCachedPages = 64;
    // Pages read together while a reading span holds a connection.
    static constexpr int kPagesReadAhead = 8;
    // Rows that join a first-page-first model at a time as its view scrolls to its last row.
    static constexpr int kRowsFetched = 16 * kPageRows;

    // Counts the rows afresh, or with FirstPageFirst reads the first page alone, its count known when it
    // is not full. Throws StoreError.
    RegisterTableModel(RegisterTable table, const QStringList& columns, ModelReading reading = {},
                       QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A first-page-first model shows the next rows, counted first, as its view reaches its last row; a
    // failure is told through readFailed.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Counts the rows of the view unless they are counted already: the whole table's count is kept
    // while the register is unchanged; when it changed since the first page was read, the rows shown
    // are read again. Throws StoreError.
    void count();
    // The rows of the view once counted; the rows shown may be fewer until they have joined.
    const std::optional<int>& counted() const { return counted_; }
    // Shows the rows up to `row` (or to the last, when there are fewer), counting them first.
    // Throws StoreError.
    void showRowsThrough(int row);
    // Shows every row of the view. Throws StoreError.
    void showAllRows();
    bool allRowsShown() const { return counted_ && rows_ == *counted_; }
    // The register's stamp taken before the whole table's rows were counted or first read.
    const std::optional<RegisterStamp>& stampWhenRead() const { return stampWhenRead_; }

    RegisterTable table() const { return table_; }
    const QStringList& columns() const { return columns_; }
    // Every column of one row as text (a missing value is the empty text). Throws StoreError.
    QStringList rowValues(int row) const;
    // Rows whose column holds a value (not NULL). Throws StoreError.
    int countWithValue(const QString& column) const;

    // Shows only the rows the view asks for, in its order; counts them afresh. Throws StoreError (the
    // model then shows what it showed before).
    void setView(const ListView& view);
    // The same view read again: every row as the register now holds it, at least as many shown as
    // before. Throws StoreError.
    void refresh();
    // Whether the row's household or person has moved out (its text is then shown in grey).
    bool movedOut(int row) const;
    const ListView& view() const { return view_; }
    // Every row of the view in its order, one statement over the whole, each row handed on as it is read
    // and never kept; stops early when `take` answers false. False when it was stopped. Throws StoreError.
    bool forEachRow(const std::function<bool(const QStringList& row)>& take) const;

    // Header clicks order the rows by that column; a failure is told through readFailed.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // While one lives, the pages the model reads come over one connection instead of one each: for
    // work that reads many pages in a row, such as writing a whole report. Throws StoreError.
    class ReadingSpan {
      public:
        explicit ReadingSpan(const RegisterTableModel& model);
        ReadingSpan(const ReadingSpan&) = delete;
        ReadingSpan& operator=(const ReadingSpan&) = delete;
        ~ReadingSpan();

      private:
        const RegisterTableModel& model_;
        Connection* previous_;
        std::unique_ptr<Connection> db_;
    };

  Q_SIGNALS:
    // A page could not be read while the view scrolled; the message is for the operator.
    void readFailed(const QString& message) const;
    // Every row after the first page has joined (or there were none).
    void allRowsJoined();

  private:
    using Page = std::vector<QStringList>;
    static const QString kMovedOutValue;
    // How many rows the whole table holds and how their keys run.
    struct Extent {
        int rows = 0;
        qint64 firstKey = 0;
        bool contiguous = true;
    };
    // The view read afresh, showing at least `shown` rows when it has them. Throws StoreError (the
    // model then shows what it showed before).
    void readView(const ListView& view, int shown);
    // The rows of the view, and for the whole table where its row keys begin; shows at least `shown`
    // of them (all of them unless first-page-first). Throws StoreError.
    void countRows(Connection& db, int shown);
    // Reads the whole table's first page, which says where its row keys begin and, when it is not
    // full, how many rows there are. Throws StoreError.
    void readFirstPage(Connection& db);
    // The whole table counted, its keys beginning where the extent says.
    void takeExtent(const Extent& extent);
    void forgetPages();
    // `stamp` is the register's, taken before counting; the count is kept while it holds, for every
    // model of the table. Throws StoreError.
    static Extent extentOf(Connection& db, RegisterTable table, const std::optional<RegisterStamp>& stamp);
    // Counts the whole table on a thread of its own while the view lays out and paints the first page;
    // the count is kept for `count` to take.
    void countAside();
    // Until the count aside is done; its failure is not told: counted again, the table tells it then.
    void waitForCountAside();
    // Runs `work` on the connection a reading span holds, or else on one of its own.
    void onConnection(const std::function<void(Connection& db)>& work) const;
    const Page& page(int number) const;
    const Page& remember(int number, Page rows) const;
    qint64 pageStart(Connection& db, int number) const;
    // Pages first..first+count-1, read in one statement. Throws StoreError.
    std::vector<Page> readPages(Connection& db, int first, int count) const;
    std::vector<Page> readViewPages(Connection& db, int first, int count) const;
    // The view's condition and order, its values bound in the order they appear; the order may read the
    // names' pinyin keys beside the table, which `source` then joins.
    QString viewCondition(Connection& db, QVariantList& values) const;
    QString findCondition(Connection& db, QVariantList& values) const;
    QString initialsCondition(Connection& db, const QString& column, QVariantList& values) const;
    QString viewOrder(Connection& db, QString& source) const;
    // The table's row key, named with its table.
    QString rowKeyOf(Connection& db) const;
    // Whether the register keeps current pinyin keys, asked once a view needs them. Throws StoreError.
    PinyinKeys pinyinKeys(Connection& db) const;
    // Whether the register's server has the ICU collation that orders names by pinyin, asked once a view
    // needs it. Throws StoreError.
    bool serverOrdersByPinyin(Connection& db) const;

    RegisterTable table_;
    QStringList columns_;
    int pageRows_;
    RowsShown shown_;
    // The rows shown, and of the view when counted.
    int rows_ = 0;
    std::optional<int> counted_;
    // Taken when the rows were first read: a count taken under another stamp reads the rows shown again.
    std::optional<RegisterStamp> stampWhenRead_;
    qint64 firstKey_ = 0;
    bool contiguous_ = true;
    ListView view_;
    int movedOutColumn_ = -1;
    mutable std::optional<PinyinKeys> pinyinKeys_;
    mutable std::optional<bool> serverPinyin_;
    mutable std::unordered_map<int, Page> pages_;
    mutable std::list<int> recentPages_;
    mutable std::map<int, qint64> knownPageStarts_;
    mutable Connection* held_ = nullptr;
    std::future<void> countingAside_;
};

// The shared data environment of the lists and reports: hands a fresh view of one table of the
// register beside the program. 用户表 shows its names only: hashes never leave the store.
// Throws StoreError.
class DataEnvironment1 {
  public:
    static std::unique_ptr<RegisterTableModel> open(RegisterTable table, ModelReading reading = {});
    // The same view of those of `columns` it shows, in that order: for a reader that needs only a
    // few columns of a large table, as a report does. Throws StoreError.
    static std::unique_ptr<RegisterTableModel> openColumns(RegisterTable table, const QStringList& columns,
                                                           ModelReading reading = {});
};

}  // namespace huji::store
