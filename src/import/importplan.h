#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "import/storedvalues.h"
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

// Every row checked by the register's rules against the register's keys and the other rows of the
// import: the rows to write and, for the others, why not. Inputs handed over whole are let go row by
// row, so that a large file's rows are not held twice.
Plan planImport(QList<TableInput> inputs, const store::importing::RegisterKeys& keys);

// The problems as CSV (UTF-8 with a byte-order mark, which spreadsheets open as such).
QByteArray problemsCsv(const QList<Problem>& problems);

}  // namespace huji::import
