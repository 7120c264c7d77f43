#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <functional>

#include "store/oplog.h"

namespace huji::store {

// The operator log as the viewer shows it: the rows matching a filter, newest first. Rows are read
// a page at a time as the view scrolls towards the end, so a log of a million rows opens at once.
class OperatorLogModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int kPageRows = 200;

    explicit OperatorLogModel(QObject* parent = nullptr);

    // Reads the first page for the filter. Throws StoreError.
    void setFilter(const oplog::Filter& filter);
    const oplog::Filter& filter() const { return filter_; }
    const QList<oplog::Row>& rows() const { return rows_; }
    static const QStringList& columnNames();
    // The shown cells of one row, in column order.
    static QStringList cells(const oplog::Row& row);
    // The whole row for reading, "列：值" for each column: the short ones on the first line, then the
    // details however long.
    static QString wholeRow(const oplog::Row& row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Each cell's text; the details cell's tooltip holds the whole detail, wrapped, shown as written.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  Q_SIGNALS:
    // A page could not be read while the view scrolled; the message is for the operator.
    void readFailed(const QString& message);

  private:
    oplog::Filter filter_;
    QList<oplog::Row> rows_;
    bool complete_ = true;
};

// Every row matching the filter, newest first, handed to `take` a page at a time. Throws StoreError.
void forEachLogRow(const oplog::Filter& filter, const std::function<void(const oplog::Row&)>& take);

}  // namespace huji::store
