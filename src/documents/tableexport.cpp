#include "documents/tableexport.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

namespace huji::tableexport {

namespace {

constexpr int kNameAttempts = 100;
constexpr int kSuffixLength = 6;

// Letters and digits drawn at random, as a temporary file's name ends.
QString randomSuffix() {
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString suffix;
    for (int n = 0; n < kSuffixLength; ++n) {
        suffix += kLetters.at(QRandomGenerator::global()->bounded(static_cast<int>(kLetters.size())));
    }
    return suffix;
}

enum class Creation { Made, NameTaken, Failed };

// An empty file by that name, never one that was there. Mode 0666 less the umask, as every new file
// of the program is: the export is as private as the office keeps its files (a temporary file of
// Qt's would be 0600 whatever the umask).
Creation createNewFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int created = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0) {
        return errno == EEXIST ? Creation::NameTaken : Creation::Failed;
    }
    if (::close(created) != 0) {
        ::unlink(name.constData());
        return Creation::Failed;
    }
    return Creation::Made;
}

// A fresh file beside a destination, put in place of it in one rename once it is whole; removed when
// it never was.
class AsideFile {
  public:
    explicit AsideFile(const QString& path) : target_(QFileInfo(path).absoluteFilePath()) {}
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;
    ~AsideFile() {
        if (!partial_.isEmpty()) {
            QFile::remove(partial_);
        }
    }

    bool begin() {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const QString candidate = target_ + QLatin1Char('.') + randomSuffix();
            switch (createNewFile(candidate)) {
                case Creation::Made:
                    partial_ = candidate;
                    return true;
                case Creation::NameTaken:
                    break;
                case Creation::Failed:
                    return false;
            }
        }
        return false;
    }
    QString path() const { return partial_; }
    bool putInPlace() {
        // The rename replaces the destination in one step; the temporary file is then gone by that name.
        std::error_code failed;
        std::filesystem::rename(QFile::encodeName(partial_).toStdString(), QFile::encodeName(target_).toStdString(),
                                failed);
        if (failed) {
            return false;
        }
        partial_.clear();
        return true;
    }

  private:
    QString target_;
    QString partial_;
};

// Lets `write` fill a fresh file beside `path`, then puts it in place of `path` in one rename.
bool writeAside(const QString& path, const std::function<bool(const QString& partial)>& write) {
    AsideFile file(path);
    return file.begin() && write(file.path()) && file.putInPlace();
}

// A workbook reads "_xHHHH_" in its text as the character U+HHHH. Each underscore that would begin
// such a run in a register text is written as "_x005F_" (itself an underscore), so the text reads back
// as the clerk typed it; a run may begin at the last underscore of another, hence the look-ahead.
QByteArray workbookText(const QString& text) {
    static const QRegularExpression kEscapeStart(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1String("_x"))) {
        return text.toUtf8();
    }
    return QString(text).replace(kEscapeStart, QStringLiteral("_x005F_")).toUtf8();
}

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

// A spreadsheet takes a field that begins so for a formula; behind a quote mark it stays text.
bool beginsAsFormula(const QByteArray& field) {
    if (field.isEmpty()) {
        return false;
    }
    switch (field.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

bool needsQuotes(const QByteArray& field) {
    return std::any_of(field.begin(), field.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; });
}

// Fields are appended to one line kept from row to row: a line of its own per row, and a text of its
// own per field, would cost a million rows more than reading them.
void appendCsvField(QByteArray& line, const QString& text) {
    const QByteArray field = text.toUtf8();
    const bool formula = beginsAsFormula(field);
    if (!formula && !needsQuotes(field)) {
        line += field;
        return;
    }
    line += formula ? "\"'" : "\"";
    for (const char c : field) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

void appendCsvLine(QByteArray& line, const QStringList& fields) {
    for (qsizetype column = 0; column < fields.size(); ++column) {
        if (column > 0) {
            line += ',';
        }
        appendCsvField(line, fields[column]);
    }
    line += "\r\n";
}

// Counts the program made itself are written as the numbers they are: a negative one is no formula.
QByteArray csvCells(const QVariantList& cells) {
    QByteArray line;
    for (qsizetype column = 0; column < cells.size(); ++column) {
        if (column > 0) {
            line += ',';
        }
        if (isNumber(cells[column])) {
            line += cells[column].toString().toUtf8();
        } else {
            appendCsvField(line, cells[column].toString());
        }
    }
    return line + "\r\n";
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
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                               workbookText(table.headings[column]).constData(), bold);
    }
    for (int row = 0; row < table.rows.size(); ++row) {
        const auto sheetRow = static_cast<lxw_row_t>(row + 1);
        const QVariantList& cells = table.rows[row];
        for (int column = 0; column < cells.size(); ++column) {
            const auto sheetColumn = static_cast<lxw_col_t>(column);
            if (isNumber(cells[column])) {
                worksheet_write_number(sheet, sheetRow, sheetColumn, cells[column].toDouble(), nullptr);
            } else {
                worksheet_write_string(sheet, sheetRow, sheetColumn, workbookText(cells[column].toString()).constData(),
                                       nullptr);
            }
        }
    }
    worksheet_set_column(sheet, 0, 0, 18, nullptr);
}

class CsvWriter : public TableWriter {
  public:
    explicit CsvWriter(const QString& path) : aside_(path) {}

    bool begin(const QStringList& headings) {
        if (!aside_.begin()) {
            return false;
        }
        file_.setFileName(aside_.path());
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            return false;
        }
        pending_.reserve(kPendingBytes + kPendingBytes / 4);
        pending_ += "\xEF\xBB\xBF";
        appendCsvLine(pending_, headings);
        return true;
    }
    bool add(const QStringList& row) override {
        appendCsvLine(pending_, row);
        return pending_.size() < kPendingBytes || writePending();
    }
    bool addLine(const QByteArray& line) {
        pending_ += line;
        return pending_.size() < kPendingBytes || writePending();
    }
    bool finish() override {
        const bool written = writePending();
        file_.close();
        return written && file_.error() == QFileDevice::NoError && aside_.putInPlace();
    }

  private:
    // Lines go to the file in blocks of about this size: few writes, and never the whole table in memory.
    static constexpr qsizetype kPendingBytes = qsizetype{256} * 1024;

    bool writePending() {
        const bool written = file_.write(pending_) == pending_.size();
        pending_.resize(0);
        return written;
    }

    AsideFile aside_;
    QFile file_;
    QByteArray pending_;
};

}  // namespace

QByteArray csvField(const QString& text) {
    QByteArray field;
    appendCsvField(field, text);
    return field;
}

QByteArray csvLine(const QStringList& fields) {
    QByteArray line;
    appendCsvLine(line, fields);
    return line;
}

bool writeCsv(const QString& path, const Table& table) {
    CsvWriter writer(path);
    if (!writer.begin(table.headings)) {
        return false;
    }
    for (const QVariantList& row : table.rows) {
        if (!writer.addLine(csvCells(row))) {
            return false;
        }
    }
    return writer.finish();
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
        return workbook_close(workbook) == LXW_NO_ERROR;
    });
}

namespace {

class XlsxWriter : public TableWriter {
  public:
    explicit XlsxWriter(const QString& path) : aside_(path) {}
    ~XlsxWriter() override {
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
        lxw_workbook* workbook = std::exchange(workbook_, nullptr);
        return workbook_close(workbook) == LXW_NO_ERROR && aside_.putInPlace();
    }

  private:
    bool writeRow(const QStringList& cells, lxw_format* format) {
        for (int column = 0; column < cells.size(); ++column) {
            if (worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(column),
                                       workbookText(cells[column]).constData(), format) != LXW_NO_ERROR) {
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
    return writer->begin(headings) ? std::move(writer) : nullptr;
}

std::unique_ptr<TableWriter> xlsxWriter(const QString& path, const QString& title, const QStringList& headings) {
    auto writer = std::make_unique<XlsxWriter>(path);
    return writer->begin(title, headings) ? std::move(writer) : nullptr;
}

}  // namespace huji::tableexport
