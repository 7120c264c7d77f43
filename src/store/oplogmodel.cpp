/*
 * Serves log rows to a table view in pages of 200, and walks a whole filtered log for callers that
 * want every row. Setting a filter replaces the rows with the first page; as the view scrolls,
 * fetchMore continues below the row position of the last row held. A page shorter than kPageRows
 * marks the end of the log, which complete_ remembers. The model opens a connection for each page,
 * while forEachLogRow keeps one for its whole walk.
 */
#include "store/oplogmodel.h"

#include "store/connection.h"
#include "store/errors.h"

namespace huji::store {

namespace {
// Index of 详情, counted from 0, in both columnNames() and cells(). The two lists must keep the same
// order, since headers, tooltips and wholeRow pair them by index.
constexpr int kDetailsColumn = 7;

// Rows are held newest first, so the last one has the lowest position. Continuing from a position
// instead of an offset keeps rows appended meanwhile from shifting the next page.
std::optional<qint64> after(const QList<oplog::Row>& rows) {
    return rows.isEmpty() ? std::nullopt : std::optional<qint64>(rows.last().position);
}

QList<oplog::Row> page(const oplog::Filter& filter, std::optional<qint64> before) {
    Connection db = OpenDatabase();
    return oplog::newestFirst(db, filter, before, OperatorLogModel::kPageRows);
}
}  // namespace

OperatorLogModel::OperatorLogModel(QObject* parent) : QAbstractTableModel(parent) {}

const QStringList& OperatorLogModel::columnNames() {
    static const QStringList names = {QStringLiteral("序号"),     QStringLiteral("时间"), QStringLiteral("用户"),
                                      QStringLiteral("工作站"),   QStringLiteral("操作"), QStringLiteral("对象"),
                                      QStringLiteral("相关对象"), QStringLiteral("详情")};
    return names;
}

QStringList OperatorLogModel::cells(const oplog::Row& row) {
    return {QString::number(row.sequence),
            row.time,
            row.user,
            row.workstation,
            row.kind,
            row.record,
            row.related,
            row.details};
}

QString OperatorLogModel::wholeRow(const oplog::Row& row) {
    const QStringList values = cells(row);
    const auto field = [&](int column) { return columnNames().value(column) + QStringLiteral("：") + values[column]; };
    QStringList fields;
    for (int column = 0; column < kDetailsColumn; ++column) {
        fields << field(column);
    }
    return fields.join(QStringLiteral("　")) + QLatin1Char('\n') + field(kDetailsColumn);
}

void OperatorLogModel::setFilter(const oplog::Filter& filter) {
    // Read before the reset begins: if this throws, the old filter and rows stay as they were and
    // no reset is left open.
    QList<oplog::Row> first = page(filter, std::nullopt);
    beginResetModel();
    filter_ = filter;
    complete_ = first.size() < kPageRows;
    rows_ = std::move(first);
    endResetModel();
}

int OperatorLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OperatorLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columnNames().size());
}

QVariant OperatorLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return cells(rows_[index.row()]).value(index.column());
    }
    const QString& details = rows_[index.row()].details;
    if (role == Qt::ToolTipRole && index.column() == kDetailsColumn && !details.isEmpty()) {
        // A tooltip takes markup for rich text: the detail is escaped so that it reads as written, and
        // rich text is what lets the tooltip wrap a long detail.
        return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(details.toHtmlEscaped());
    }
    return {};
}

QVariant OperatorLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return columnNames().value(section);
}

bool OperatorLogModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void OperatorLogModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    QList<oplog::Row> more;
    try {
        more = page(filter_, after(rows_));
    } catch (const StoreError& error) {
        // Scrolling cannot stop for a message box here; the viewer tells the operator.
        complete_ = true;
        // With complete_ set, canFetchMore answers false until the next setFilter, so a failed
        // read is not repeated at each scroll. The rows already loaded stay.
        Q_EMIT readFailed(error.message());
        return;
    }
    complete_ = more.size() < kPageRows;
    // Reached when the matches fill their pages exactly: 400 rows give two full pages, then an
    // empty one. Inserting nothing would announce rows 400 to 399, a range Qt does not accept.
    if (more.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    rows_ << more;
    endInsertRows();
}

void forEachLogRow(const oplog::Filter& filter, const std::function<void(const oplog::Row&)>& take) {
    Connection db = OpenDatabase();
    std::optional<qint64> before;
    for (;;) {
        const QList<oplog::Row> rows = oplog::newestFirst(db, filter, before, OperatorLogModel::kPageRows);
        for (const oplog::Row& row : rows) {
            take(row);
        }
        // A short page is the last. A full one may be too, and then the next round reads an empty
        // page and ends here.
        if (rows.size() < OperatorLogModel::kPageRows) {
            return;
        }
        before = rows.last().position;
    }
}

}  // namespace huji::store
