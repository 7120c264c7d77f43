/*
 * Checks the readers of Access and CSV files against a second source: the mdbtools commands,
 * values spelled out here, or rows generated from a fixed seed. Both readers give a SourceTable of
 * column names and rows of text, with a reason for a column that cannot be read. What mdb-export
 * prints is itself parsed by parseCsv, so the Access comparison leans on the CSV reader, which the
 * later tests check by writing rows and reading them back. Bad input has to end in an ImportError
 * with the right reason; a reader that returns fails the test.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "import/accessfile.h"
#include "import/csvfile.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::import;

namespace {

QString fixture(const QString& name) {
    return QStringLiteral(HUJI_IMPORT_FIXTURES "/") + name;
}

// What mdb-export makes of a table, with full dates and times: a second opinion where it is right.
SourceTable exported(const QString& file, const QString& table) {
    // Dates and dates with times get the same format, so a date at midnight is still printed with
    // 00:00:00 and can be compared as text. "strip" leaves out binary contents. The arguments go
    // as a list, without a shell, so a table name with blanks needs no quoting.
    QProcess process;
    process.start(QStringLiteral("mdb-export"),
                  {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                   QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-b"), QStringLiteral("strip"), file, table});
    process.waitForFinished();
    return parseCsv(process.readAllStandardOutput(), TextEncoding::Utf8, table);
}

// The pointer leads into the caller's list and is good only as long as that list lives unchanged;
// callers therefore keep the list in a local. Null when no table has the name.
const SourceTable* tableNamed(const QList<SourceTable>& tables, const QString& name) {
    for (const SourceTable& table : tables) {
        if (table.name == name) {
            return &table;
        }
    }
    return nullptr;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed on return, so a reader opened next finds all the bytes. A failed check leaves
// only this function: the test is marked failed, but its caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Quotes the cell whether it needs it or not and doubles the quotes inside, so 张"三 becomes "张""三".
// Commas and line breaks then need no care of their own.
QString csvCell(const QString& value) {
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Rows of names and places with a fixed seed: Chinese, CJK Extension B (pairs of surrogates), quotes,
// commas and line breaks inside cells.
QList<QStringList> generatedRows(int count) {
    QRandomGenerator random(20260101);
    const QStringList pieces = {QStringLiteral("张"), QStringLiteral("𠀀"), QStringLiteral("李"),
                                QStringLiteral("\""), QStringLiteral(","),  QStringLiteral("\n"),
                                QStringLiteral("路"), QStringLiteral("A"),  QStringLiteral("𪚥"),
                                QStringLiteral(" "),  QStringLiteral("〇"), QStringLiteral("\r\n")};
    QList<QStringList> rows;
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < 3; ++c) {
            QString cell;
            // From 0 to 7 pieces, so empty cells occur as well. Pieces are added whole, which
            // keeps a pair of surrogates and a "\r\n" together.
            const int length = static_cast<int>(random.bounded(8));
            for (int i = 0; i < length; ++i) {
                cell += pieces.at(static_cast<int>(random.bounded(static_cast<int>(pieces.size()))));
            }
            row << cell;
        }
        rows << row;
    }
    return rows;
}

// The header is quoted like the rows, and the last row also ends with a line break.
QString csvText(const QStringList& header, const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : QList<QStringList>{header} + rows) {
        QStringList cells;
        for (const QString& cell : row) {
            cells << csvCell(cell);
        }
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace

// A slot whose name ends in _data supplies the rows for the slot of the same name, which runs once
// per row; the others run once.
class FilesTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Every table of each Access file, as mdb-export reads it where it reads right.
    void accessTablesReadAsStored_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("Jet 3") << QStringLiteral("nwind.mdb");
        QTest::newRow("Jet 4") << QStringLiteral("DateTestDatabase.mdb");
        QTest::newRow("ACE 12") << QStringLiteral("ASampleDatabase.accdb");
    }

    void accessTablesReadAsStored() {
        QFETCH(QString, file);
        const QList<SourceTable> tables = readAccessFile(fixture(file));
        QProcess list;
        list.start(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), fixture(file)});
        list.waitForFinished();
        // The output ends with a line break, which would otherwise add an empty name to the list
        // and spoil the count.
        const QStringList names = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The equal count catches tables the reader gives beyond those listed; the lookup by name
        // below catches the missing ones.
        QCOMPARE(tables.size(), names.size());
        for (const QString& name : names) {
            const SourceTable* table = tableNamed(tables, name);
            QVERIFY2(table != nullptr, qPrintable(name));
            const SourceTable second = exported(fixture(file), name);
            // Columns and row counts are compared before the cells because the loops use one pair
            // of indexes for both tables.
            QCOMPARE(table->columns, second.columns);
            QCOMPARE(table->rows.size(), second.rows.size());
            for (int r = 0; r < table->rows.size(); ++r) {
                for (int c = 0; c < table->columns.size(); ++c) {
                    const QString mine = table->rows.at(r).at(c);
                    const QString theirs = second.rows.at(r).at(c);
                    // Dates libmdb cannot print (before 1900, beyond 2700) are checked on their own below;
                    // a single-precision number it prints with eight digits, the stored value with as
                    // few as name it.
                    if (!table->unreadable.at(c).isEmpty() || theirs.endsWith(QStringLiteral("-00 00:00:00")) ||
                        (mine != theirs && mine.toFloat() == theirs.toFloat())) {
                        // A stored 2.15 may be printed as 2.1500001: different texts, but the same
                        // single-precision number. A column marked unreadable is passed over
                        // whole.
                        continue;
                    }
                    QVERIFY2(
                        table->rows.at(r).at(c) == second.rows.at(r).at(c),
                        qPrintable(QStringLiteral("%1 row %2 column %3: %4 / %5")
                                       .arg(name)
                                       .arg(r)
                                       .arg(table->columns.at(c), table->rows.at(r).at(c), second.rows.at(r).at(c))));
                }
            }
        }
    }

    // Dates from their stored day count, where libmdb prints "1900-01-00".
    void datesOutsideWhatLibmdbPrints() {
        const QList<SourceTable> tables = readAccessFile(fixture(QStringLiteral("DateTestDatabase.mdb")));
        const SourceTable* dates = tableNamed(tables, QStringLiteral("DateTest"));
        QVERIFY(dates != nullptr);
        // mid(1, 3) takes the three date columns after the first column. 9999 is the last year
        // Access can store.
        QCOMPARE(dates->rows.at(1).mid(1, 3),
                 (QStringList{QStringLiteral("9999-01-01 00:00:00"), QStringLiteral("9999-01-01 00:00:00"),
                              QStringLiteral("9999-01-01 00:00:00")}));
        // Access counts days from 1899-12-30, so 1899-01-01 is day -363 and 1900-01-01 is day 2:
        // this row crosses from negative counts to positive ones.
        QCOMPARE(dates->rows.at(2).mid(1, 3),
                 (QStringList{QStringLiteral("1898-01-01 00:00:00"), QStringLiteral("1899-01-01 00:00:00"),
                              QStringLiteral("1900-01-01 00:00:00")}));
        // Years below 1000 keep four digits with a leading zero.
        QCOMPARE(dates->rows.at(3).mid(1, 3),
                 (QStringList{QStringLiteral("0632-01-01 00:00:00"), QStringLiteral("0633-01-01 00:00:00"),
                              QStringLiteral("0634-01-01 00:00:00")}));
    }

    // Where mdb-export is wrong: every character beyond the BMP, kept as its pair of surrogates.
    void charactersBeyondTheBmpReadWhole() {
        const QList<SourceTable> tables = readAccessFile(fixture(QStringLiteral("testEmoticonsV2010.accdb")));
        const SourceTable* data = tableNamed(tables, QStringLiteral("data"));
        QVERIFY(data != nullptr);
        const int key = static_cast<int>(data->columns.indexOf(QStringLiteral("key")));
        const int text = static_cast<int>(data->columns.indexOf(QStringLiteral("data")));
        QCOMPARE(data->rows.size(), 80);
        for (const QStringList& row : data->rows) {
            // The key column holds the code point as a decimal number. toUInt gives 0 for text
            // that is no number, so the check below catches that too.
            const char32_t codePoint = row.at(key).toUInt();
            QVERIFY(codePoint > 0xffff);
            // The letter on either side shows a lost or doubled half: the cell has to be exactly
            // four UTF-16 units, "a", the two surrogates and "a".
            QCOMPARE(row.at(text), QStringLiteral("a") + QString::fromUcs4(&codePoint, 1) + QStringLiteral("a"));
        }
    }

    // The picture column of nwind's Employees cannot be read as text and says so; its dates are whole.
    void employeesAsStored() {
        const QList<SourceTable> tables = readAccessFile(fixture(QStringLiteral("nwind.mdb")));
        const SourceTable* employees = tableNamed(tables, QStringLiteral("Employees"));
        QVERIFY(employees != nullptr);
        QCOMPARE(employees->rows.size(), 9);
        // `unreadable` runs parallel to `columns`; an empty text there means the column was read.
        QVERIFY(!employees->unreadable.at(employees->columns.indexOf(QStringLiteral("Photo"))).isEmpty());
        QCOMPARE(employees->unreadable.at(employees->columns.indexOf(QStringLiteral("LastName"))), QString());
        const int birth = static_cast<int>(employees->columns.indexOf(QStringLiteral("BirthDate")));
        QCOMPARE(employees->rows.at(0).at(birth), QStringLiteral("1948-12-08 00:00:00"));
    }

    void hostileAccessFilesRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray jet4 = fileBytes(fixture(QStringLiteral("DateTestDatabase.mdb")));
        QTest::newRow("empty") << QByteArray() << QStringLiteral("不是 Access 数据库");
        // One line is 20 bytes, so 400 of them make 8000, more than a 4096-byte page: the file is
        // refused for what it holds, not for being short.
        QTest::newRow("text") << QByteArray("姓名,身份证号\n").repeated(400) << QStringLiteral("不是 Access 数据库");
        // The header of a real database with none of the pages that should follow it, so a good
        // beginning alone must not be enough.
        QTest::newRow("first page only") << jet4.left(4096) << QStringLiteral("不是 Access 数据库");
    }

    void hostileAccessFilesRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("坏文件.mdb"));
        writeFile(path, bytes);
        try {
            readAccessFile(path);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            QFAIL("read");
        } catch (const ImportError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    // Written in either encoding, with or without a byte-order mark, read back exactly.
    void generatedCsvReadBack_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << false;
        QTest::newRow("UTF-8 with BOM") << QStringLiteral("UTF-8") << true;
        QTest::newRow("GB18030") << QStringLiteral("GB18030") << false;
    }

    void generatedCsvReadBack() {
        QFETCH(QString, encoding);
        QFETCH(bool, byteOrderMark);
        const QStringList header = {QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("备注")};
        const QList<QStringList> rows = generatedRows(500);
        QStringEncoder encoder(encoding.toLatin1().constData());
        QByteArray bytes = encoder.encode(csvText(header, rows));
        if (byteOrderMark) {
            // Put in front as raw bytes, since the encoder writes no mark by default.
            bytes.prepend("\xef\xbb\xbf");
        }
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("人口.csv"));
        writeFile(path, bytes);
        QCOMPARE(encodingName(detectEncoding(bytes)), encoding);
        // Reads the file from disk, with no encoding given, so the reader has to find it out for
        // itself.
        const SourceTable table = readCsvFile(path);
        // The table takes its name from the file, without ".csv".
        QCOMPARE(table.name, QStringLiteral("人口"));
        // With a byte-order mark this also shows that the mark has not stuck to the first column's
        // name.
        QCOMPARE(table.columns, header);
        // Line breaks inside cells count too: "\r\n" must not come back as "\n".
        QCOMPARE(table.rows, rows);
    }

    // GB18030 read as UTF-8 is refused, never read as something else.
    void wrongEncodingRefused() {
        QStringEncoder encoder("GB18030");
        // 姓 is D0 D5 in GB18030. In UTF-8 a D0 must be followed by a byte from 80 to BF, so the
        // very first character is already invalid.
        const QByteArray bytes = encoder.encode(QStringLiteral("姓名\n张三\n"));
        try {
            parseCsv(bytes, TextEncoding::Utf8, QStringLiteral("人口"));
            QFAIL("read");
        } catch (const ImportError& error) {
            QVERIFY(error.message().contains(QStringLiteral("不是 UTF-8 编码")));
        }
    }

    void hostileCsvRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short inside a quote")
            << QByteArray("姓名,住址\n张三,\"北京市\n海淀") << QStringLiteral("引号没有结束");
        // The length is given because the bytes contain zeros; without it the array would end
        // after "PK\x03\x04".
        QTest::newRow("binary") << QByteArray("PK\x03\x04\0\0\x14\0", 8) << QStringLiteral("不是文本文件");
        // One character over the limit, the counterpart of longCellAndShortRowsKept, which has
        // exactly kLongestCell. The next row asks the same of a quoted cell.
        QTest::newRow("huge cell") << "姓名\n" + QByteArray(kLongestCell + 1, 'x') << QStringLiteral("超过");
        QTest::newRow("huge quoted cell")
            << "姓名\n\"" + QByteArray(kLongestCell + 1, 'x') + "\"" << QStringLiteral("超过");
    }

    void hostileCsvRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            // detectEncoding stands inside the try, so the refusal may come from it or from the
            // parser.
            parseCsv(bytes, detectEncoding(bytes), QStringLiteral("人口"));
            QFAIL("read");
        } catch (const ImportError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    // A cell just within the limit is read whole; rows short of cells get empty ones.
    void longCellAndShortRowsKept() {
        // The first row has two cells of three, the blank line gives no row, and 李四 stands alone:
        // two rows in all, both filled up to three cells.
        const QByteArray bytes = "姓名,住址,备注\n" + QByteArray(kLongestCell, 'x') + ",b\n\n李四\n";
        const SourceTable table = parseCsv(bytes, TextEncoding::Utf8, QStringLiteral("人口"));
        QCOMPARE(table.rows.size(), 2);
        QCOMPARE(table.rows.at(0).at(0).size(), kLongestCell);
        QCOMPARE(table.rows.at(0), (QStringList{QString(kLongestCell, u'x'), QStringLiteral("b"), QString()}));
        QCOMPARE(table.rows.at(1), (QStringList{QStringLiteral("李四"), QString(), QString()}));
    }
};

HUJI_TEST_MAIN(FilesTest)
#include "tst_files.moc"
