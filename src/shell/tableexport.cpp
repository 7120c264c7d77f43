#include "shell/tableexport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <functional>
#include <system_error>

namespace huji::tableexport {

namespace {

// Lets `write` fill a fresh file beside `path`, then puts it in place of `path` in one rename.
bool writeAside(const QString& path, const std::function<bool(const QString& partial)>& write) {
    const QFileInfo target(path);
    QTemporaryFile partial(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!partial.open()) {
        return false;
    }
    partial.close();
    // An exported file is for others to read, unlike the private temporary file it starts as.
    partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
    if (!write(partial.fileName())) {
        return false;
    }
    // The rename replaces the destination in one step; the temporary file is then gone by that name.
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(partial.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), failed);
    if (failed) {
        return false;
    }
    partial.setAutoRemove(false);
    return true;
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
    return writeAside(path, [&](const QString& partial) {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        QByteArray bytes("\xEF\xBB\xBF");
        bytes += csvLine(table.headings);
        for (const QVariantList& row : table.rows) {
            bytes += csvLine(cellTexts(row));
        }
        return file.write(bytes) == bytes.size() && file.flush();
    });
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

}  // namespace huji::tableexport
