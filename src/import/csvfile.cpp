/*
 * Turns the bytes of a CSV file into a SourceTable whose column names come from the first row.
 * readCsvFile loads the whole file and settles the encoding; parseCsv decodes the bytes, runs
 * CsvParser over the text and pads short rows. The parser moves one position forward through the
 * text: rows() calls row(), row() calls cell(), and each goes on where the last one stopped. Input
 * that fails a check throws ImportError, so no partial table is returned.
 */
#include "import/csvfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace huji::import {

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xef\xbb\xbf");

QString decoded(const QByteArray& bytes, TextEncoding encoding, const QString& name) {
    // Neither encoding uses a zero byte except for the NUL character, so one points to binary data
    // or UTF-16 text.
    if (bytes.contains('\0')) {
        throw ImportError(QStringLiteral("文件 %1 不是文本文件（CSV），不能导入").arg(name));
    }
    QStringDecoder decoder(encoding == TextEncoding::Utf8 ? "UTF-8" : "GB18030");
    const QByteArrayView body = encoding == TextEncoding::Utf8 && bytes.startsWith(kByteOrderMark)
                                    ? QByteArrayView(bytes).sliced(kByteOrderMark.size())
                                    : QByteArrayView(bytes);
    QString text = decoder.decode(body);
    // Bytes that are invalid in the chosen encoding stop the import here and do not reach the data
    // as replacement characters.
    if (decoder.hasError()) {
        throw ImportError(
            QStringLiteral("文件 %1 不是 %2 编码的文本，请换一种编码再试").arg(name, encodingName(encoding)));
    }
    return text;
}

// Splits the text into rows of cells, as a spreadsheet writes them.
class CsvParser {
  public:
    // Keeps references only, so text and name must outlive the parser. The position is not reset,
    // so rows() gives its result once.
    CsvParser(const QString& text, const QString& name) : text_(text), name_(name) {}

    QList<QStringList> rows() {
        QList<QStringList> rows;
        while (position_ < text_.size()) {
            rows << row();
        }
        return rows;
    }

  private:
    QStringList row() {
        QStringList cells;
        for (;;) {
            // Read before the test for the end, so a comma closing the text still yields its empty
            // last cell: "a," gives a and an empty cell.
            cells << cell();
            if (position_ >= text_.size()) {
                return cells;
            }
            const QChar end = text_.at(position_++);
            // CRLF counts as one line end; a lone CR or LF ends the row as well.
            if (end == u'\r' && position_ < text_.size() && text_.at(position_) == u'\n') {
                ++position_;
            }
            if (end != u',') {
                return cells;
            }
        }
    }

    QString cell() {
        // A quote opens a quoted cell only as its first character; further on it is ordinary text.
        if (position_ < text_.size() && text_.at(position_) == u'"') {
            return quotedCell();
        }
        const qsizetype start = position_;
        while (position_ < text_.size() && !endsCell(text_.at(position_))) {
            ++position_;
        }
        return checked(text_.mid(start, position_ - start));
    }

    // Copies piece by piece up to each quote; a doubled quote stands for one and the loop goes on.
    // For "a""b" the first pass adds a and a quote, the second adds b and ends the cell.
    QString quotedCell() {
        const qsizetype opened = position_++;
        QString cell;
        for (;;) {
            const qsizetype quote = text_.indexOf(u'"', position_);
            if (quote < 0) {
                throw ImportError(QStringLiteral("文件 %1 在第 %2 个字符处的引号没有结束，文件可能不完整")
                                      .arg(name_)
                                      .arg(opened + 1));
            }
            cell += QStringView(text_).sliced(position_, quote - position_);
            // Checked after each piece, so that a cell full of doubled quotes stops soon after it
            // passes the limit.
            checked(cell);
            position_ = quote + 1;
            if (position_ < text_.size() && text_.at(position_) == u'"') {
                cell += u'"';
                ++position_;
                continue;
            }
            // Text after the closing quote belongs to the cell, as spreadsheets read it.
            while (position_ < text_.size() && !endsCell(text_.at(position_))) {
                cell += text_.at(position_++);
            }
            return checked(cell);
        }
    }

    static bool endsCell(QChar c) { return c == u',' || c == u'\n' || c == u'\r'; }

    const QString& checked(const QString& cell) const {
        if (cell.size() > kLongestCell) {
            throw ImportError(
                QStringLiteral("文件 %1 中有一格超过 %2 个字符，不像户籍数据，不能导入").arg(name_).arg(kLongestCell));
        }
        return cell;
    }

    const QString& text_;
    const QString& name_;
    qsizetype position_ = 0;
};

}  // namespace

QString encodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
}

// A file with a byte-order mark, or valid as UTF-8 throughout, counts as UTF-8, which includes
// plain ASCII and an empty file. The rest is assumed to be GB18030 and only tested when decoded.
TextEncoding detectEncoding(const QByteArray& bytes) {
    if (bytes.startsWith(kByteOrderMark)) {
        return TextEncoding::Utf8;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() does its work only when converted to a QString, so this variable is needed for
    // hasError() to have a result.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? TextEncoding::Gb18030 : TextEncoding::Utf8;
}

SourceTable parseCsv(const QByteArray& bytes, TextEncoding encoding, const QString& name) {
    const QString text = decoded(bytes, encoding, name);
    QList<QStringList> rows = CsvParser(text, name).rows();
    SourceTable table;
    table.name = name;
    if (!rows.isEmpty()) {
        table.columns = rows.takeFirst();
        for (QString& column : table.columns) {
            column = column.trimmed();
        }
    }
    table.unreadable = QStringList(table.columns.size(), QString());
    for (QStringList& row : rows) {
        // A blank line carries nothing; a short row lacks its last cells, a long one has a cell too many.
        if (row.size() == 1 && row.first().isEmpty()) {
            continue;
        }
        // Afterwards a row has at least as many cells as there are columns; extra cells are kept.
        while (row.size() < table.columns.size()) {
            row << QString();
        }
        table.rows << row;
    }
    return table;
}

SourceTable readCsvFile(const QString& path, std::optional<TextEncoding> encoding) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImportError(QStringLiteral("文件 %1 不存在或不能读取").arg(name));
    }
    const QByteArray bytes = file.readAll();
    // The table is named without the last suffix: persons.csv becomes persons.
    return parseCsv(bytes, encoding.value_or(detectEncoding(bytes)), QFileInfo(path).completeBaseName());
}

}  // namespace huji::import
