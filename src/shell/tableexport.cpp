/*
 * Exports tables as CSV or XLSX without ever leaving a half-written file at the destination. Each
 * export fills a temporary file beside the destination, and a rename puts it in place as the last
 * step. Whole tables go through writeCsv and writeXlsx; the writers from csvWriter and xlsxWriter
 * take rows one at a time and need a closing finish(). A writer dropped before that leaves the
 * destination as it was.
 */
#include "shell/tableexport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

namespace huji::tableexport {

namespace {

// A fresh file beside a destination, put in place of it in one rename once it is whole; removed when
// it never was.
class AsideFile {
  public:
    // The partial file shares the destination's directory, so the rename stays within one file
    // system. QTemporaryFile replaces the XXXXXX: "/data/a.csv" may be written as
    // "/data/a.csv.kTqZbM".
    explicit AsideFile(const QString& path)
        : target_(QFileInfo(path).absoluteFilePath()),
          partial_(QFileInfo(path).absoluteDir().filePath(QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"))) {}

    bool begin() {
        if (!partial_.open()) {
            return false;
        }
        // Opening was needed only to create the file and fix its name. The name and the automatic
        // removal outlast close(), and the writers open the file again by path().
        partial_.close();
        // An exported file is for others to read, unlike the private temporary file it starts as.
        partial_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                QFileDevice::ReadOther);
        return true;
    }
    QString path() const { return partial_.fileName(); }
    bool putInPlace() {
        // The rename replaces the destination in one step; the temporary file is then gone by that name.
        std::error_code failed;
        // Unlike QFile::rename, this replaces an existing destination. The error_code form reports
        // failure without throwing.
        std::filesystem::rename(QFile::encodeName(partial_.fileName()).toStdString(),
                                QFile::encodeName(target_).toStdString(), failed);
        if (failed) {
            return false;
        }
        // Reached only after success; otherwise automatic removal stays on and the destructor
        // deletes the partial file.
        partial_.setAutoRemove(false);
        return true;
    }

  private:
    QString target_;
    QTemporaryFile partial_;
};

// Lets `write` fill a fresh file beside `path`, then puts it in place of `path` in one rename.
bool writeAside(const QString& path, const std::function<bool(const QString& partial)>& write) {
    AsideFile file(path);
    // The steps stop at the first failure, so the destination is touched only when `write` has
    // returned true.
    return file.begin() && write(file.path()) && file.putInPlace();
}

// Goes by the stored type, not the content: a QString "007" stays text and keeps its zeros.
bool isNumber(const QVariant& cell) {
    switch (cell.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// Quotes a field only where its content would break the line apart. Inner quotes are doubled
// before the outer pair is added, or that pair would be doubled too: a"b becomes "a""b".
QByteArray csvField(const QString& text) {
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

QByteArray csvLine(const QStringList& fields) {
    QList<QByteArray> encoded;
    for (const QString& field : fields) {
        encoded << csvField(field);
    }
    return encoded.join(',') + "\r\n";
}

QStringList cellTexts(const QVariantList& cells) {
    QStringList texts;
    for (const QVariant& cell : cells) {
        // A null cell gives an empty text, so the cells after it keep their columns.
        texts << cell.toString();
    }
    return texts;
}

// Worksheet names are at most 31 characters and may not hold []:*?/\.
QByteArray sheetName(const QString& title, int index) {
    QString name = title;
    for (const QChar forbidden : QStringLiteral("[]:*?/\\")) {
        name.replace(forbidden, QLatin1Char(' '));
    }
    name = name.trimmed().left(31);
    return (name.isEmpty() ? QStringLiteral("Sheet%1").arg(index + 1) : name).toUtf8();
}

void writeSheet(lxw_workbook* workbook, lxw_format* bold, const Table& table, int index) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName(table.title, index).constData());
    for (int column = 0; column < table.headings.size(); ++column) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), table.headings[column].toUtf8().constData(),
                               bold);
    }
    for (int row = 0; row < table.rows.size(); ++row) {
        // Row 0 holds the headings, so table row 0 lands in sheet row 1.
        const auto sheetRow = static_cast<lxw_row_t>(row + 1);
        const QVariantList& cells = table.rows[row];
        for (int column = 0; column < cells.size(); ++column) {
            const auto sheetColumn = static_cast<lxw_col_t>(column);
            if (isNumber(cells[column])) {
                worksheet_write_number(sheet, sheetRow, sheetColumn, cells[column].toDouble(), nullptr);
            } else {
                worksheet_write_string(sheet, sheetRow, sheetColumn, cells[column].toString().toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    worksheet_set_column(sheet, 0, 0, 18, nullptr);
}

}  // namespace

bool writeCsv(const QString& path, const Table& table) {
    std::unique_ptr<TableWriter> writer = csvWriter(path, table.headings);
    if (!writer) {
        return false;
    }
    for (const QVariantList& row : table.rows) {
        // Returning early destroys the writer, and its partial file goes with it.
        if (!writer->add(cellTexts(row))) {
            return false;
        }
    }
    return writer->finish();
}

bool writeXlsx(const QString& path, const QList<Table>& tables) {
    return writeAside(path, [&](const QString& partial) {
        lxw_workbook* workbook = workbook_new(QFile::encodeName(partial).constData());
        if (workbook == nullptr) {
            return false;
        }
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        for (int index = 0; index < tables.size(); ++index) {
            writeSheet(workbook, bold, tables[index], index);
        }
        // The workbook is held in memory until this call, which writes the file and frees the
        // workbook; its result therefore decides whether the file may be put in place.
        return workbook_close(workbook) == LXW_NO_ERROR;
    });
}

namespace {

class CsvWriter : public TableWriter {
  public:
    explicit CsvWriter(const QString& path) : aside_(path) {}

    bool begin(const QStringList& headings) {
        if (!aside_.begin()) {
            return false;
        }
        file_.setFileName(aside_.path());
        // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding. They must precede the headings.
        return file_.open(QIODevice::WriteOnly | QIODevice::Truncate) && file_.write("\xEF\xBB\xBF") == 3 &&
               add(headings);
    }
    bool add(const QStringList& row) override {
        const QByteArray line = csvLine(row);
        return file_.write(line) == line.size();
    }
    bool finish() override {
        // QFile buffers, so a full disk may show only here or in close(), although each add()
        // succeeded. Both are checked before the rename.
        const bool written = file_.flush();
        file_.close();
        return written && file_.error() == QFileDevice::NoError && aside_.putInPlace();
    }

  private:
    // Declared before file_, so on destruction file_ is closed first and the partial file removed
    // after it.
    AsideFile aside_;
    QFile file_;
};

class XlsxWriter : public TableWriter {
  public:
    explicit XlsxWriter(const QString& path) : aside_(path) {}
    ~XlsxWriter() override {
        // Frees a workbook that never reached finish(). Closing still writes to the partial path,
        // which aside_ then removes, as members are destroyed after this body.
        if (workbook_ != nullptr) {
            workbook_close(workbook_);
        }
    }

    bool begin(const QString& title, const QStringList& headings) {
        if (!aside_.begin()) {
            return false;
        }
        // Rows go to the file as they come, so a million of them never sit in memory.
        lxw_workbook_options options{};
        // In this mode a row is flushed once a later one begins, so rows must be written from top
        // to bottom; row_ only ever grows.
        options.constant_memory = LXW_TRUE;
        workbook_ = workbook_new_opt(QFile::encodeName(aside_.path()).constData(), &options);
        if (workbook_ == nullptr) {
            return false;
        }
        lxw_format* bold = workbook_add_format(workbook_);
        format_set_bold(bold);
        sheet_ = workbook_add_worksheet(workbook_, sheetName(title, 0).constData());
        return sheet_ != nullptr && writeRow(headings, bold);
    }
    bool add(const QStringList& row) override { return writeRow(row, nullptr); }
    bool finish() override {
        // workbook_close frees the workbook even when it fails, so the pointer is cleared first to
        // keep the destructor from closing it again. sheet_ is freed with it: no add() may follow.
        lxw_workbook* workbook = std::exchange(workbook_, nullptr);
        return workbook_close(workbook) == LXW_NO_ERROR && aside_.putInPlace();
    }

  private:
    // Writes each cell as text, unlike writeSheet. The library refuses rows past the sheet's
    // 1,048,576, so with the headings in row 0 the 1,048,576th add() of a non-empty row returns
    // false.
    bool writeRow(const QStringList& cells, lxw_format* format) {
        for (int column = 0; column < cells.size(); ++column) {
            if (worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(column), cells[column].toUtf8().constData(),
                                       format) != LXW_NO_ERROR) {
                return false;
            }
        }
        ++row_;
        return true;
    }

    AsideFile aside_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_row_t row_ = 0;
};

}  // namespace

std::unique_ptr<TableWriter> csvWriter(const QString& path, const QStringList& headings) {
    auto writer = std::make_unique<CsvWriter>(path);
    // Null when begin() failed; the writer and its partial file are gone by then.
    return writer->begin(headings) ? std::move(writer) : nullptr;
}

std::unique_ptr<TableWriter> xlsxWriter(const QString& path, const QString& title, const QStringList& headings) {
    auto writer = std::make_unique<XlsxWriter>(path);
    return writer->begin(title, headings) ? std::move(writer) : nullptr;
}

}  // namespace huji::tableexport
