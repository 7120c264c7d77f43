/*
 * Checks that tables exported as CSV or as xlsx workbooks keep their cell texts exactly, never
 * turn a text into a formula, follow the umask and leave the old file alone when abandoned. The
 * helpers write a table by one of four routes, then read the result back as raw bytes, through the
 * workbook's XML, or through a Python process running openpyxl. Data-driven tests send the same
 * input down several routes and compare the outcomes. The tests share only a temporary directory,
 * which is made anew before each run and removed after it. Streamed exports need a fixed order:
 * create the writer, add the rows, call finish, and only then read the file.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "documents/tableexport.h"
#include "statistics/zipentries.h"
#include "support/filemodes.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// Begins with "=" and also holds quotes and a comma, so a single text exercises the formula guard,
// the enclosing quotes and the doubling of inner quotes together.
const QString kFormula = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");

// A file that cannot be opened gives the same empty array as an empty file, so comparisons should
// expect some content.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ways a table reaches a file: whole, as the statistics write theirs, or row by row, as the lists do.
enum class Export { WholeCsv, WholeXlsx, StreamedCsv, StreamedXlsx };

// Writes one heading line and one data row. The whole-table routes return from the switch; the
// streamed ones leave it with a writer and share the last line. That writer is destroyed on
// return, so callers look at the file with nothing still holding it.
bool exportTable(Export how, const QString& path, const QStringList& headings, const QStringList& row) {
    // Each string is wrapped in a QVariant that still holds a QString, so "-3" goes to the
    // whole-table routes as a text and not as a number.
    const tableexport::Table table{QStringLiteral("表"), headings, {QVariantList(row.cbegin(), row.cend())}};
    std::unique_ptr<tableexport::TableWriter> writer;
    switch (how) {
        case Export::WholeCsv:
            return tableexport::writeCsv(path, table);
        case Export::WholeXlsx:
            return tableexport::writeXlsx(path, {table});
        case Export::StreamedCsv:
            writer = tableexport::csvWriter(path, headings);
            break;
        case Export::StreamedXlsx:
            writer = tableexport::xlsxWriter(path, table.title, headings);
            break;
    }
    // The order matters: a null writer or a refused row stops the chain, and finish runs only
    // after the row was accepted.
    return writer && writer->add(row) && writer->finish();
}

// With default values it stands for a cell that was not found: empty type, no formula, empty text.
struct SheetCell {
    QString type;
    bool formula = false;
    QString text;
};

// Entry n is the nth "t" element of the document. That equals shared string index n only while
// each shared string is held in a single "t"; a string split into several runs would shift the
// later ones.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"t") {
            strings << reader.readElementText();
        }
    }
    return strings;
}

// Moves the reader onto the start of the cell ("A2"); false when the sheet has no such cell.
bool findCell(QXmlStreamReader& reader, const QString& reference) {
    // The reader only moves forward, so a second search with the same reader finds only cells
    // further on, and a failed search leaves it at the end.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"c" &&
            reader.attributes().value(QStringLiteral("r")) == reference) {
            return true;
        }
    }
    return false;
}

// A cell of the workbook's first sheet ("A2"): its type, whether it holds a formula, and its text,
// a shared string looked up.
SheetCell firstSheetCell(const QString& path, const QString& reference) {
    const QMap<QString, QByteArray> entries = zipEntries(path);
    QXmlStreamReader reader(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    // A workbook without this sheet also ends here: the missing entry gives empty XML, in which no
    // cell can be found.
    if (!findCell(reader, reference)) {
        return {};
    }
    SheetCell cell;
    // Attributes belong to the start element the reader stands on, so the type has to be taken
    // before the loop reads on.
    cell.type = reader.attributes().value(QStringLiteral("t")).toString();
    // Stops at the end of this cell, so later cells cannot leak into the result. The text may sit
    // in "v" (a value or a shared string index) or in "t" (an inline string); reading it moves the
    // reader to that element's own end tag, not past the cell's.
    while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::EndElement && reader.name() == u"c")) {
        if (reader.isStartElement() && reader.name() == u"f") {
            cell.formula = true;
        } else if (reader.isStartElement() && (reader.name() == u"v" || reader.name() == u"t")) {
            cell.text = reader.readElementText();
        }
    }
    if (cell.type == u"s") {
        // Until here the text is the index: "0" becomes the first shared string. An index beyond
        // the list gives an empty text.
        cell.text = sharedStrings(entries.value(QStringLiteral("xl/sharedStrings.xml"))).value(cell.text.toInt());
    }
    return cell;
}

// The texts of column A below the heading as python3-openpyxl reads them. openpyxl 3.0 applies the
// workbook's "_xHHHH_" rule to shared strings only as far as dropping "x005F_", and leaves inline
// strings as written: those it is asked to read by its own unescape, as a spreadsheet reads them.
QStringList openpyxlColumn(const QString& path) {
    // A workbook without a shared strings part is taken to hold inline strings. Empty cells become
    // '' so that rows keep their positions, and json.dumps escapes non-ASCII characters, so the
    // Chinese texts do not depend on the encoding of the output.
    static const char* const kReader = R"(
import json, sys, zipfile
import openpyxl
from openpyxl.utils.escape import unescape
inline = 'xl/sharedStrings.xml' not in zipfile.ZipFile(sys.argv[1]).namelist()
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cells = [row[0].value or '' for row in sheet.iter_rows(min_row=2)]
print(json.dumps([unescape(c) if inline else c for c in cells]))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    // After a timeout of 60 seconds or a failing script, the list holds just the error output. One
    // entry can't match the 65 texts the caller expects, so its size check fails.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        return {QString::fromUtf8(python.readAllStandardError())};
    }
    QStringList texts;
    for (const QJsonValue& cell : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        texts << cell.toString();
    }
    return texts;
}

// Register texts that hold "_xHHHH_" as typed, drawn with a fixed seed: runs back to back, sharing an
// underscore, in lower case, "_x005F_" itself, inside Chinese, beside near misses.
QStringList escapeLookalikes() {
    const QStringList pieces = {"_x0041_", "_x000D_", "_x00e9_", "_x4E2D_", "_x005F_", "_x",   "x0041_",
                                "_x12_",   "_xZZZZ_", "张",      "三",      "_",       "0041", "户"};
    // The seed makes each run draw the same texts, so a failure can be repeated. Changing the
    // pieces or the order of the draws changes the texts that follow.
    QRandomGenerator random(20270227);
    QStringList texts = {"_x0041_", "_x005F_x0041_", "_x0041__x0042_", "张_x0041_三", "_x0041_x0042_"};
    for (int n = 0; n < 60; ++n) {
        QString text;
        // The bound is drawn again before each piece. The first piece always passes, since the
        // bound is at least 1, and a sixth never does, since it is at most 5; so a text has one to
        // five pieces and is never empty.
        for (int k = 0; k < 1 + static_cast<int>(random.bounded(5U)); ++k) {
            text += pieces.at(static_cast<int>(random.bounded(static_cast<quint32>(pieces.size()))));
        }
        texts << text;
    }
    return texts;
}

}  // namespace

// Lets Export travel through addColumn and QFETCH. The macro has to stand at global scope, outside
// the unnamed namespace, and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(Export)

class ExportsTest : public QObject {
    Q_OBJECT

  private:
    // Qt Test calls init and cleanup around each data row, so rows may reuse a file name such as
    // "t.csv" without seeing one another's output.
    std::unique_ptr<QTemporaryDir> directory;

    // Valid only between init and cleanup, as it dereferences the directory.
    QString fileIn(const QString& name) const { return directory->filePath(name); }

  private Q_SLOTS:
    void init() { directory = std::make_unique<QTemporaryDir>(); }
    void cleanup() { directory.reset(); }

    // Two rules meet in these rows. A comma, a quote or a line break puts the field in quotes,
    // with inner quotes doubled. A leading "=", "+", "-", "@", tab or carriage return also puts a
    // quote mark in front, inside the quotes: +1 becomes "'+1".
    void csvFieldKeepsEveryTextAText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << "张三" << QByteArray("张三");
        QTest::newRow("empty") << "" << QByteArray("");
        QTest::newRow("comma") << "甲,乙" << QByteArray("\"甲,乙\"");
        QTest::newRow("quotes") << "说\"好\"" << QByteArray("\"说\"\"好\"\"\"");
        QTest::newRow("line break") << "甲\n乙" << QByteArray("\"甲\n乙\"");
        QTest::newRow("formula") << kFormula << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
        QTest::newRow("plus") << "+1" << QByteArray("\"'+1\"");
        QTest::newRow("minus") << "-1+2" << QByteArray("\"'-1+2\"");
        QTest::newRow("at") << "@SUM(A1)" << QByteArray("\"'@SUM(A1)\"");
        QTest::newRow("tab") << "\t=1" << QByteArray("\"'\t=1\"");
        QTest::newRow("carriage return") << "\r=1" << QByteArray("\"'\r=1\"");
        QTest::newRow("formula with a comma") << "=1,2" << QByteArray("\"'=1,2\"");
        // Only the very first character counts for the guard, so these three texts come out
        // unchanged and unquoted.
        QTest::newRow("signs further in") << "甲=乙-丙+丁@" << QByteArray("甲=乙-丙+丁@");
        QTest::newRow("space before a sign") << " =1" << QByteArray(" =1");
        QTest::newRow("quote mark first") << "'=1" << QByteArray("'=1");
    }

    void csvFieldKeepsEveryTextAText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        QCOMPARE(tableexport::csvField(text), field);
    }

    // An empty field leaves nothing between its commas, and a lone "-" is already enough to call
    // for the guard.
    void csvLineJoinsItsFieldsAndEndsInCrLf() {
        QCOMPARE(tableexport::csvLine({QStringLiteral("-"), QString(), QStringLiteral("甲,乙")}),
                 QByteArray("\"'-\",,\"甲,乙\"\r\n"));
    }

    // Fields share one line as it is built: what one field needs (quotes, a quote mark) stays its own.
    void csvLineKeepsEachFieldToItself_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("quoted, then plain") << QStringList{"甲,乙", "丙"} << QByteArray("\"甲,乙\",丙\r\n");
        QTest::newRow("formula, then plain") << QStringList{"=1", "2"} << QByteArray("\"'=1\",2\r\n");
        QTest::newRow("plain, then formula") << QStringList{"1", "-2"} << QByteArray("1,\"'-2\"\r\n");
        QTest::newRow("empty fields around quotes")
            << QStringList{"", "说\"好\"", ""} << QByteArray(",\"说\"\"好\"\"\",\r\n");
        // Line breaks inside a field are kept as typed, "\r\n" and "\n" alike; only the final
        // "\r\n" outside the quotes ends the row.
        QTest::newRow("line breaks in two fields")
            << QStringList{"甲\r\n乙", "丙\n"} << QByteArray("\"甲\r\n乙\",\"丙\n\"\r\n");
        QTest::newRow("one field") << QStringList{"张三"} << QByteArray("张三\r\n");
        QTest::newRow("no field") << QStringList{} << QByteArray("\r\n");
    }

    void csvLineKeepsEachFieldToItself() {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, line);
        QCOMPARE(tableexport::csvLine(fields), line);
    }

    // Rows reach the file in blocks: a long table has rows across the blocks' edges, each whole, in order.
    void streamedCsvOfManyRowsKeepsEveryRowWhole() {
        const QString path = fileIn(QStringLiteral("long.csv"));
        auto writer =
            tableexport::csvWriter(path, {QStringLiteral("姓名"), QStringLiteral("门牌"), QStringLiteral("住址")});
        QVERIFY(writer);
        QByteArray expected = QByteArray("\xEF\xBB\xBF") + QStringLiteral("姓名,门牌,住址\r\n").toUtf8();
        // The rows come to about 1.2 MB, and their length grows with the digits of n, so block
        // edges fall at varying places within a row.
        for (int n = 0; n < 40000; ++n) {
            QVERIFY(writer->add(
                {QStringLiteral("人%1").arg(n), QStringLiteral("-%1").arg(n), QStringLiteral("甲,%1").arg(n)}));
            // One call to arg replaces all three "%1" marks. Row 7 reads 人7,"'-7","甲,7".
            expected += QStringLiteral("人%1,\"'-%1\",\"甲,%1\"\r\n").arg(n).toUtf8();
        }
        // The file is compared only after finish, because until then the rows have not replaced
        // what is at the path.
        QVERIFY(writer->finish());
        QCOMPARE(contentOf(path), expected);
    }

    // A count is written as the number it is; the same characters from the register are a text.
    void csvTableKeepsNumberCellsAsNumbers() {
        const QString path = fileIn(QStringLiteral("table.csv"));
        // The type held in the variant decides, not the characters: the int -3 is written bare,
        // the string "-3" as "'-3".
        const tableexport::Table table{QStringLiteral("t"),
                                       {QStringLiteral("名称"), QStringLiteral("数量")},
                                       {{QStringLiteral("=1+2"), -3}, {QStringLiteral("-3"), 2.5}}};
        QVERIFY(tableexport::writeCsv(path, table));
        QCOMPARE(contentOf(path), QByteArray("\xEF\xBB\xBF名称,数量\r\n\"'=1+2\",-3\r\n\"'-3\",2.5\r\n"));
    }

    // Rows of a streamed export are string lists and carry no number type, so "-3" gets the guard
    // here where an int in a whole table would not.
    void streamedCsvTakesEveryCellForAText() {
        const QString path = fileIn(QStringLiteral("list.csv"));
        QVERIFY(exportTable(Export::StreamedCsv, path, {QStringLiteral("姓名"), QStringLiteral("门牌")},
                            {kFormula, QStringLiteral("-3")}));
        QCOMPARE(contentOf(path),
                 QByteArray("\xEF\xBB\xBF姓名,门牌\r\n\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",\"'-3\"\r\n"));
    }

    void formulaTextLandsInAWorkbookAsAString_data() {
        QTest::addColumn<Export>("how");
        QTest::newRow("whole") << Export::WholeXlsx;
        QTest::newRow("streamed") << Export::StreamedXlsx;
    }

    void formulaTextLandsInAWorkbookAsAString() {
        QFETCH(Export, how);
        const QString path = fileIn(QStringLiteral("list.xlsx"));
        QVERIFY(exportTable(how, path, {QStringLiteral("姓名")}, {kFormula}));
        // The heading takes row 1, so the first data row is row 2.
        const SheetCell cell = firstSheetCell(path, QStringLiteral("A2"));
        // Either way of storing a string is accepted, shared or inline. A failure prints the type
        // that was found.
        QVERIFY2(cell.type == QStringLiteral("s") || cell.type == QStringLiteral("inlineStr"), qPrintable(cell.type));
        QVERIFY(!cell.formula);
        QCOMPARE(cell.text, kFormula);
    }

    void workbookTextsReadBackAsTyped_data() { formulaTextLandsInAWorkbookAsAString_data(); }

    // Reads the same workbook twice, by openpyxl and by a decoder of its own, so that the texts
    // openpyxl cannot give back faithfully are still checked.
    void workbookTextsReadBackAsTyped() {
        QFETCH(Export, how);
        const QStringList texts = escapeLookalikes();
        const QString path = fileIn(QStringLiteral("list.xlsx"));
        std::unique_ptr<tableexport::TableWriter> writer;
        tableexport::Table table{QStringLiteral("表"), {QStringLiteral("姓名")}, {}};
        for (const QString& text : texts) {
            table.rows << QVariantList{text};
        }
        if (how == Export::WholeXlsx) {
            QVERIFY(tableexport::writeXlsx(path, {table}));
        } else {
            writer = tableexport::xlsxWriter(path, table.title, table.headings);
            QVERIFY(writer != nullptr);
            for (const QString& text : texts) {
                QVERIFY(writer->add({text}));
            }
            QVERIFY(writer->finish());
        }
        // openpyxl's shared strings lose what follows "_x005F_" when that is written twice over.
        const QStringList read = openpyxlColumn(path);
        // Has to come before the loop: a failed comparison leaves the test, which keeps read[i]
        // within the list.
        QCOMPARE(read.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            if (how == Export::StreamedXlsx || !texts[i].contains(QStringLiteral("x005F_"))) {
                QCOMPARE(read[i], texts[i]);
            }
        }
        // As the format reads it: every "_xHHHH_" written stands for its character.
        static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        for (int i = 0; i < texts.size(); ++i) {
            // Text i sits in row i + 2, below the heading. The cell is fetched as stored, with its
            // escapes still in place.
            QString decoded = firstSheetCell(path, QStringLiteral("A%1").arg(i + 2)).text;
            QString plain;
            qsizetype at = 0;
            // Matches are taken from left to right without overlap, and the stretches between them
            // are copied as they are. From "_x005F_x0041_" the first seven characters give "_";
            // the remaining "x0041_" lacks its leading underscore and doesn't match, so the result
            // is "_x0041_".
            for (QRegularExpressionMatchIterator it = escaped.globalMatch(decoded); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                plain += decoded.mid(at, match.capturedStart() - at) + QChar(match.captured(1).toUShort(nullptr, 16));
                at = match.capturedEnd();
            }
            // Adds what follows the last match; without a match, at is still 0 and this is the
            // whole text.
            QCOMPARE(plain + decoded.mid(at), texts[i]);
        }
    }

    // The expected mode is 0666 with the umask's bits cleared: 077 leaves 0600 and 022 leaves
    // 0644. The literals are octal.
    void exportsFollowTheUmask_data() {
        QTest::addColumn<Export>("how");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        const QList<std::tuple<QString, Export, QString>> exports = {
            {QStringLiteral("whole csv"), Export::WholeCsv, QStringLiteral("t.csv")},
            {QStringLiteral("whole xlsx"), Export::WholeXlsx, QStringLiteral("t.xlsx")},
            {QStringLiteral("streamed csv"), Export::StreamedCsv, QStringLiteral("t.csv")},
            {QStringLiteral("streamed xlsx"), Export::StreamedXlsx, QStringLiteral("t.xlsx")},
        };
        for (const auto& [label, how, name] : exports) {
            QTest::newRow(qPrintable(label + QStringLiteral(", umask 077"))) << how << name << 077 << 0600;
            QTest::newRow(qPrintable(label + QStringLiteral(", umask 022"))) << how << name << 022 << 0644;
        }
    }

    void exportsFollowTheUmask() {
        QFETCH(Export, how);
        QFETCH(QString, name);
        QFETCH(int, umask);
        QFETCH(int, mode);
        const QString path = fileIn(name);
        {
            // The umask belongs to the whole process, so the block keeps the mask object's life to
            // the export alone; it is gone before the mode is read.
            const UmaskFor mask(static_cast<mode_t>(umask));
            QVERIFY(exportTable(how, path, {QStringLiteral("姓名")}, {QStringLiteral("张三")}));
        }
        QCOMPARE(modeOf(path), mode);
    }

    // The file that was there stays as it was, and nothing is left beside it.
    void aWriterDroppedUnfinishedLeavesNothing_data() {
        QTest::addColumn<Export>("how");
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << Export::StreamedCsv << "t.csv";
        QTest::newRow("xlsx") << Export::StreamedXlsx << "t.xlsx";
    }

    void aWriterDroppedUnfinishedLeavesNothing() {
        QFETCH(Export, how);
        QFETCH(QString, name);
        const QString path = fileIn(name);
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly) && before.write("before") == 6);
        // Closing flushes the six bytes to disk and releases the file before the writer is given
        // the same path.
        before.close();
        std::unique_ptr<tableexport::TableWriter> writer =
            how == Export::StreamedCsv ? tableexport::csvWriter(path, {QStringLiteral("姓名")})
                                       : tableexport::xlsxWriter(path, QStringLiteral("表"), {QStringLiteral("姓名")});
        QVERIFY(writer && writer->add({QStringLiteral("张三")}));
        // Destroys the writer after a row was accepted but without finish, which is the abandoned
        // export under test.
        writer.reset();
        QCOMPARE(contentOf(path), QByteArray("before"));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would make
        // the list differ.
        QCOMPARE(QDir(directory->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// it.
HUJI_TEST_MAIN(ExportsTest)
#include "tst_exports.moc"
