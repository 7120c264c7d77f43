#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// Tables written to files the operator takes elsewhere (a spreadsheet, an upward report). Every file
// is written beside its destination and renamed into place when whole: a failure leaves the file
// that was there, or none. A file written is new, 0666 less the umask, as any file the program makes.
namespace huji::tableexport {

// Cells are texts or numbers; numbers stay numbers in a spreadsheet.
struct Table {
    QString title;
    QStringList headings;
    QList<QVariantList> rows;
};

// A text as one field of a CSV line, UTF-8: quoted when it holds a comma, a quote or a line break;
// when it begins as a formula would (= + - @, a tab or a carriage return) quoted behind a ' so that
// a spreadsheet shows it as the text it is and never runs it.
QByteArray csvField(const QString& text);
// Texts as one CSV line, fields as above, ended by CRLF.
QByteArray csvLine(const QStringList& fields);

// UTF-8 with a byte-order mark (so that spreadsheet programs read the Chinese right), CRLF line
// ends, fields as csvField writes them; number cells as plain numbers. False when the file cannot be
// written.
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
