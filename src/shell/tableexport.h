#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// Tables written to files the operator takes elsewhere (a spreadsheet, an upward report). Every file
// is written beside its destination and renamed into place when whole: a failure leaves the file
// that was there, or none.
namespace huji::tableexport {

// Cells are texts or numbers; numbers stay numbers in a spreadsheet.
struct Table {
    QString title;
    QStringList headings;
    QList<QVariantList> rows;
};

// UTF-8 with a byte-order mark (so that spreadsheet programs read the Chinese right), CRLF line
// ends, fields quoted where they must be. False when the file cannot be written.
bool writeCsv(const QString& path, const Table& table);
// One worksheet per table, named by its title, headings in bold. False when the file cannot be written.
bool writeXlsx(const QString& path, const QList<Table>& tables);

// A table of texts written row by row, never whole in memory, for tables too long to hold: it grows
// beside its destination, finish() puts it in place whole, and one dropped unfinished leaves nothing.
class TableWriter {
  public:
    TableWriter() = default;
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;
    virtual ~TableWriter() = default;
    // False when the row could not be written.
    virtual bool add(const QStringList& row) = 0;
    // False when the file could not be completed or put in place.
    virtual bool finish() = 0;
};

// The writers of the two formats above, headings first; null when the file cannot be begun.
std::unique_ptr<TableWriter> csvWriter(const QString& path, const QStringList& headings);
std::unique_ptr<TableWriter> xlsxWriter(const QString& path, const QString& title, const QStringList& headings);

}  // namespace huji::tableexport
