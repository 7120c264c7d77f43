#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/importing.h"
#include "store/schema.h"

namespace huji::import {

// One table's rows as the register's columns hold them (matched, not yet converted).
struct TableInput {
    store::RegisterTable table;
    QString source;  // the file's table, for the problem list and the log
    QList<QStringList> rows;
};

// A row that would be refused, or that is written with a warning.
struct Problem {
    QString table;      // the register's table
    qsizetype row = 0;  // counted from 1, the first row after the column names
    QString key;
    bool refused = true;
    QString reason;
};

struct Plan {
    store::importing::Batch batch;  // the rows that pass
    QList<Problem> problems;
    qsizetype rows = 0;
    qsizetype refusedRows = 0;
    bool clean() const { return refusedRows == 0; }
};

// The written forms of a birth date the register reads ("1980-05-01", "1980/5/1", "19800501",
// "1980年5月1日", a date cell "1980-05-01 00:00:00") as 出生日期 holds it; none for any other.
std::optional<QString> birthDateText(const QString& written);
// Any of those forms as the register's other dates hold them (DateText, "1980-5-1"); none for others.
std::optional<QString> dateText(const QString& written);

// The row's values as they will be stored: blanks trimmed (the household's head, address and origin
// stay as given), dates in the register's forms, the moved-out flag "是" or nothing. A value that
// cannot be converted stays as given; the checks refuse it.
QStringList storedRow(store::RegisterTable table, const QStringList& matched);

// Every row checked by the register's rules against the register's keys and the other rows of the
// import: the rows to write and, for the others, why not. Inputs handed over whole are let go row by
// row, so that a large file's rows are not held twice.
Plan planImport(QList<TableInput> inputs, const store::importing::RegisterKeys& keys);

// The problems as CSV (UTF-8 with a byte-order mark, which spreadsheets open as such).
QByteArray problemsCsv(const QList<Problem>& problems);

}  // namespace huji::import
