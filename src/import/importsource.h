#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "import/accessfile.h"
#include "import/columnmatch.h"
#include "import/csvfile.h"
#include "import/importplan.h"
#include "import/sourcetable.h"
#include "store/importing.h"

namespace huji::import {

// A file chosen for import and what was read from it.
struct Source {
    QString path;
    bool csv = false;
    TextEncoding encoding = TextEncoding::Utf8;  // of a CSV file, as found or as chosen
    QList<SourceTable> tables;
};

// Reads an Access file whole, or a CSV file; a CSV file named as one of the register's tables
// (户口表.csv) brings the files beside it named as the others. An Excel workbook is refused with the
// way round it. Throws ImportError.
Source readSource(const QString& path, std::optional<TextEncoding> encoding = std::nullopt);

// Which register table takes which table of the file, through which match.
struct Binding {
    store::RegisterTable target;
    int sourceTable = 0;
    ColumnMatch match;
};

// Every table of the file named as a register's table, matched by name.
QList<Binding> wholeRegisterBindings(const Source& source);

// The bound tables' rows as the register's columns hold them.
QList<TableInput> inputsOf(const Source& source, const QList<Binding>& bindings);

// Checks the rows against the register as it is now; inputs handed over whole are let go as they are
// checked. Throws StoreError.
Plan checkAgainstRegister(QList<TableInput> inputs);

struct ImportResult {
    store::importing::Outcome outcome = store::importing::Outcome::Written;
    QString copyPath;  // the register as it was before, saved first
};

// "户口 2 条、人口 5 条、户迁出记录 0 条、人迁出记录 0 条"
QString rowCounts(const store::importing::Batch& batch);

// Saves a copy of the register, then writes the plan's rows with one operator-log row naming the file.
// Throws StoreError (the register unchanged).
ImportResult writePlan(const Plan& plan, const QString& path, const store::oplog::Actor& actor,
                       const store::importing::Progress& progress);

}  // namespace huji::import
