#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "import/sourcetable.h"
#include "store/schema.h"

namespace huji::import {

// Where one of the register's columns takes its value from: a column of the file, or a text the clerk
// gives for every row (a household number for persons of one household), or nothing (the empty text).
struct ColumnSource {
    int column = -1;
    QString fixed;
};

// One source per column of the register's table, in the table's order (tableColumns).
using ColumnMatch = QList<ColumnSource>;

// The tables an import can fill.
const QList<store::RegisterTable>& importTables();

// The file's columns matched by name: the register's Chinese names, or the English names of what they
// hold ("idNumber", "birth_date"), letter case, blanks and underscores aside. A column that cannot be
// read is never matched.
ColumnMatch matchByName(store::RegisterTable table, const SourceTable& source);

// The table of the register whose name the file's table carries; none for other names.
std::optional<store::RegisterTable> registerTableNamed(const QString& name);

// The row's values for the register's columns, as the match takes them.
QStringList matchedRow(const ColumnMatch& match, const QStringList& row);

}  // namespace huji::import
