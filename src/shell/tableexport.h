#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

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

}  // namespace huji::tableexport
