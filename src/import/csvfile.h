#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "import/sourcetable.h"

namespace huji::import {

enum class TextEncoding { Utf8, Gb18030 };

// "UTF-8" or "GB18030", as the screen shows it.
QString encodingName(TextEncoding encoding);
// UTF-8 when the bytes are (a byte-order mark or not), else GB18030, which spreadsheets on Chinese
// desktops save.
TextEncoding detectEncoding(const QByteArray& bytes);

// A cell longer than this is no record of a person or a household: the file is refused.
constexpr qsizetype kLongestCell = 1 << 20;

// The CSV file's rows, the first giving the column names; the table is named after the file.
// Cells may be quoted, with doubled quotes and line breaks inside. Throws ImportError for a file that
// is no text in the encoding, a quote left open (a file cut short) or a cell beyond kLongestCell.
SourceTable readCsvFile(const QString& path, std::optional<TextEncoding> encoding = std::nullopt);
SourceTable parseCsv(const QByteArray& bytes, TextEncoding encoding, const QString& name);

}  // namespace huji::import
