/*
 * Checks that names sort by pinyin in both kinds of register: a SQLite file, which keeps sort keys
 * in tables of its own, and a server, which keeps indexes. A test gets a new fixture, seeds a few
 * names, drops or spoils the keys or indexes over a raw connection, and reads the lists back
 * through the data model. Python's sqlite3 looks at the file from outside. Tests meant for one
 * kind of store skip themselves on the other, and a raw connection goes out of scope before the
 * lists are read again.
 */
#include <QCollator>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "store/collation.h"
#include "store/connection.h"
#include "store/dataenvironment.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// What Python's own sqlite3 module, which knows nothing of this program, answers for each statement
// on the file, one line each; empty when it failed.
QStringList askedByAnotherProgram(const QString& file, const QStringList& statements) {
    // The values of a statement's rows are run together with '|' behind a leading '>', so a
    // statement that returns no rows still prints a line. The commit comes last: a statement that
    // fails raises an exception, which skips the commit and ends Python with a nonzero exit code.
    const QString script = QStringLiteral(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "for s in sys.argv[2:]:\n"
        "    print('>' + '|'.join(str(v) for row in c.execute(s) for v in row))\n"
        "c.commit()\n");
    QProcess python;
    python.start(kPython, QStringList{QStringLiteral("-c"), script, file} + statements);
    // A program that cannot start, runs past 60 seconds or exits nonzero counts as failed; its
    // error output goes to the test log, as the empty list returned does not say why.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    QStringList answers;
    // Dropping empty parts removes just the piece after the last newline, because an answer line
    // holds at least its '>'. Taking that mark off turns ">2" into "2" and ">" into an empty
    // answer that keeps its place in the list.
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        answers << line.mid(1);
    }
    return answers;
}

// Asks PostgreSQL's own catalogue, so it is for tests that run on a server; relkind 'i' keeps a
// table or sequence of the same name from counting as an index.
bool hasIndex(const QString& name) {
    store::Connection db = store::OpenDatabase();
    QSqlQuery found = db.run(QStringLiteral("SELECT 1 FROM pg_class WHERE relname = ? AND relkind = 'i'"), {name});
    return found.next();
}

// The persons' names the find box shows for the text typed.
QStringList namesFound(const QString& find) {
    auto model = store::DataEnvironment1::open(RegisterTable::Persons);
    store::ListView view;
    view.find = find;
    model->setView(view);
    const int name = static_cast<int>(model->columns().indexOf(QStringLiteral("姓名")));
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, name).data().toString();
    }
    return names;
}

// The sort column is given by its position in the table's own column list, and the same position
// then reads the cells, so the names come back in the order the view sorted them.
QStringList namesInOrder(RegisterTable table, const QString& column) {
    auto model = store::DataEnvironment1::open(table);
    store::ListView view;
    view.sortColumn = static_cast<int>(model->columns().indexOf(column));
    model->setView(view);
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, view.sortColumn).data().toString();
    }
    return names;
}

}  // namespace

// Holds a fixture for the length of one test; the slots named with _data fill the rows for the
// slot of the same name.
class PinyinOrderTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // Gives both tables the same names in the same order: the name at position 0 becomes the head
    // of household h-1 and the person ID1 living in it. One call can therefore serve tests on
    // either list.
    void seedNames(const QStringList& names) {
        for (qsizetype at = 0; at < names.size(); ++at) {
            const QString number = QStringLiteral("h-%1").arg(at + 1);
            fixture->seedHousehold(household(number, names[at]),
                                   {person(QStringLiteral("ID%1").arg(at + 1), names[at], number)});
        }
    }

  private Q_SLOTS:
    // Qt Test runs this before each test function and again before each of its data rows, so no
    // names carry over from one case to the next.
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // Stored keys order texts as the collation does: Han characters by pinyin (rare ones too), Latin
    // letters without regard to case, a name before its longer continuations.
    void keysOrderAsTheCollatorDoes() {
        const QStringList texts = {"张三",  "张三丰",    "张",  "阿丽",    "曾强", "何平",  "李四",
                                   "Zhang", "zhang wei", "1号", "欧阳·娜", "𠀀",   "王_五", "王五",
                                   "ZHANG", "Ｚ",        "吕",  "绿",      "女",   "100",   "9"};
        // The yardstick is Qt's collator for Chinese as used in China. Case is ignored, so "Zhang"
        // and "ZHANG" must compare as equal and their keys must be equal too.
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (const QString& a : texts) {
            for (const QString& b : texts) {
                // The 21 texts are compared in both directions and with themselves, 441 pairs in
                // all, so a key order that is lopsided or tells equal texts apart is caught.
                const int expected = collator.compare(a, b);
                const QByteArray keyA = store::pinyin::sortKey(a);
                const QByteArray keyB = store::pinyin::sortKey(b);
                // Keys are compared as plain bytes. Just the sign matters afterwards, since the
                // collator promises no particular size for its result.
                const int got = keyA < keyB ? -1 : (keyB < keyA ? 1 : 0);
                QVERIFY2((expected < 0) == (got < 0) && (expected > 0) == (got > 0),
                         qPrintable(QStringLiteral("%1 %2: %3 %4").arg(a, b).arg(expected).arg(got)));
            }
        }
    }

    void initialsOfNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two characters") << "张三"
                                        << "zs";
        QTest::newRow("a middle dot left out") << "欧阳·娜"
                                               << "oyn";
        QTest::newRow("Latin letters in lower case") << "Tom李"
                                                     << "toml";
        QTest::newRow("digits stand for themselves") << "王2"
                                                     << "w2";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void initialsOfNames() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(store::pinyin::initials(name), initials);
    }

    // The keys are an ordinary table under ordinary indexes: a program without the collation checks the
    // file's integrity, reads it and copies it whole; it cannot change a name behind the keys' back.
    void aFileWithKeysStaysReadableToAnotherProgram() {
        if (RegisterFixture::onServer()) {
            QSKIP("the keys are the SQLite file's; a server orders by its own collation");
        }
        // 张三 goes in first although 何平 precedes it in pinyin, so the order of insertion and the
        // sorted order can be told apart below.
        seedNames({"张三", "何平"});
        const QString file = store::registerPath();
        QTemporaryDir copies;
        const QString copy = copies.filePath(QStringLiteral("copy.mdb"));
        // VACUUM INTO returns no rows, hence the empty third answer. It needs a target that does
        // not exist yet or is empty, which the new temporary folder provides.
        QCOMPARE(askedByAnotherProgram(file, {"PRAGMA integrity_check", "SELECT count(*) FROM 人口表",
                                              QStringLiteral("VACUUM INTO '%1'").arg(copy)}),
                 QStringList({"ok", "2", ""}));
        // The copy is read in rowid order, because Python's connection lacks the program's
        // collation; the result is the seeding order, 张三 before 何平.
        QCOMPARE(
            askedByAnotherProgram(copy, {"PRAGMA integrity_check",
                                         "SELECT group_concat(姓名) FROM (SELECT 姓名 FROM 人口表 ORDER BY rowid)"}),
            QStringList({"ok", "张三,何平"}));
        // An update that went through would answer with one empty line, a list of size one. An
        // empty list therefore means that the statement failed.
        QVERIFY(askedByAnotherProgram(file, {"UPDATE 人口表 SET 姓名 = '李四'"}).isEmpty());
        QCOMPARE(namesInOrder(RegisterTable::Persons, QStringLiteral("姓名")), QStringList({"何平", "张三"}));
    }

    // A register from before the keys gets them, and keys made under another order are made again;
    // till then the lists order by the collation all the same.
    void keysAreAddedAndRemadeWhenMissingOrStale() {
        if (RegisterFixture::onServer()) {
            QSKIP("the keys are the SQLite file's; a server orders by its own collation");
        }
        seedNames({"张三", "何平", "阿丽"});
        const QString location = store::registerPath();
        // A new register already has current keys, so there is nothing to add and the answer is
        // false.
        QVERIFY(!store::addPinyinKeys(location));
        {
            store::Connection db = store::OpenDatabase();
            // Two key tables with three triggers each are taken away, and the version table after
            // them, which leaves the file as one that has no keys.
            for (const QString& keys : {QStringLiteral("人口表_拼音"), QStringLiteral("户口表_拼音")}) {
                for (const QString& trigger : {QStringLiteral("_增"), QStringLiteral("_改"), QStringLiteral("_删")}) {
                    db.run(QStringLiteral("DROP TRIGGER %1%2").arg(keys, trigger));
                }
                db.run(QStringLiteral("DROP TABLE %1").arg(keys));
            }
            db.run(QStringLiteral("DROP TABLE 拼音键版本"));
            QCOMPARE(store::pinyinKeysOf(db), store::PinyinKeys::None);
        }
        // Seeded as 张三, 何平, 阿丽, the names must still come out as a, he, zhang with no keys to sort
        // by.
        QCOMPARE(namesInOrder(RegisterTable::Persons, QStringLiteral("姓名")), QStringList({"阿丽", "何平", "张三"}));
        QVERIFY(store::addPinyinKeys(location));
        {
            store::Connection db = store::OpenDatabase();
            QCOMPARE(store::pinyinKeysOf(db), store::PinyinKeys::Current);
            db.run(QStringLiteral("UPDATE 拼音键版本 SET 版本 = 'zh0'"));
            // With every key NULL, a list that sorted by these stale keys could not produce the
            // pinyin order expected further down.
            db.run(QStringLiteral("UPDATE 人口表_拼音 SET 键 = NULL"));
            QCOMPARE(store::pinyinKeysOf(db), store::PinyinKeys::Stale);
        }
        QCOMPARE(namesInOrder(RegisterTable::Households, QStringLiteral("户主姓名")),
                 QStringList({"阿丽", "何平", "张三"}));
        // The first call remakes the stale keys and says so; the second finds them current and
        // changes nothing.
        QVERIFY(store::addPinyinKeys(location));
        QVERIFY(!store::addPinyinKeys(location));
        QCOMPARE(namesInOrder(RegisterTable::Persons, QStringLiteral("姓名")), QStringList({"阿丽", "何平", "张三"}));
        store::verifyRegister(location);
    }

    // A server's register keeps its names under indexes in the ICU order its lists sort by; one made before
    // them gets them, once.
    void aServerRegisterKeepsItsNamesInPinyinIndexes() {
        if (!RegisterFixture::onServer()) {
            QSKIP("the indexes are a server's; a file keeps its keys in tables of its own");
        }
        seedNames({"张三", "何平", "阿丽"});
        const store::RegisterLocation location = store::registerLocation();
        QVERIFY(hasIndex(QStringLiteral("人口表_姓名_拼音")));
        QVERIFY(hasIndex(QStringLiteral("户口表_户主姓名_拼音")));
        // Both indexes exist from the start, so the call has nothing to make.
        QVERIFY(!store::addPinyinKeys(location));
        {
            store::Connection db = store::OpenDatabase();
            db.run(QStringLiteral("DROP INDEX 人口表_姓名_拼音"));
            db.run(QStringLiteral("DROP INDEX 户口表_户主姓名_拼音"));
        }
        // Without the indexes the order must stay the same: they serve the sorting but do not
        // decide it.
        QCOMPARE(namesInOrder(RegisterTable::Persons, QStringLiteral("姓名")), QStringList({"阿丽", "何平", "张三"}));
        QVERIFY(store::addPinyinKeys(location));
        QVERIFY(hasIndex(QStringLiteral("人口表_姓名_拼音")));
        QVERIFY(hasIndex(QStringLiteral("户口表_户主姓名_拼音")));
        QVERIFY(!store::addPinyinKeys(location));
        QCOMPARE(namesInOrder(RegisterTable::Households, QStringLiteral("户主姓名")),
                 QStringList({"阿丽", "何平", "张三"}));
        // The find box matches the initials z and s, which of the three names only 张三 has.
        QCOMPARE(namesFound(QStringLiteral("zs")), QStringList({"张三"}));
        store::verifyRegister(location);
    }

    // A server built without ICU has no Chinese collation: its register is made and opens without the
    // indexes, and its lists order as the database compares, by code point.
    void aServerWithoutIcuOrdersAsItCompares() {
        if (!RegisterFixture::onServer()) {
            QSKIP("the collation is a server's");
        }
        // The register goes before the collation, since PostgreSQL refuses to drop a collation
        // that an index still depends on. The new register is then created in a database that has
        // no Chinese collation.
        fixture->removeRegister();
        {
            store::Connection db = store::OpenDatabase();
            db.run(QStringLiteral("DROP COLLATION pg_catalog.\"zh-x-icu\""));
        }
        const store::RegisterLocation location = store::registerLocation();
        store::createRegister(location, QStringLiteral("x"));
        seedNames({"张三", "何平", "阿丽"});
        QVERIFY(!hasIndex(QStringLiteral("人口表_姓名_拼音")));
        QVERIFY(!store::addPinyinKeys(location));
        QVERIFY_THROWS_NO_EXCEPTION(store::verifyRegister(location));
        // By code point 何 is U+4F55, 张 U+5F20 and 阿 U+963F, so 阿丽 comes last here although it is
        // first by pinyin.
        QCOMPARE(namesInOrder(RegisterTable::Persons, QStringLiteral("姓名")), QStringList({"何平", "张三", "阿丽"}));
        // Finding by initials gives nothing in such a database, while finding by the characters
        // themselves still works.
        QCOMPARE(namesFound(QStringLiteral("zs")), QStringList());
        QCOMPARE(namesFound(QStringLiteral("张")), QStringList({"张三"}));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc code is included after it;
// without that the test would not link.
HUJI_TEST_MAIN(PinyinOrderTest)
#include "tst_pinyinorder.moc"
