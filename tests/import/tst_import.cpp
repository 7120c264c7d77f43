/*
 * Takes files through the whole import, from reading and matching columns to checking and writing,
 * against a register made anew for each run. planOf stops at the check, openImportScreen drives
 * the screen as a clerk would, and importFromCommandLine does the same work without a screen. The
 * register starts with one household and its head, so imported rows are compared from the second
 * row on, and files that reuse the seeded numbers cause collisions. Answers to dialogs are given
 * to the fixture before the click that opens them. Tests that expect no change compare
 * registerRows from before and after.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTimer>

#include "import/accessfile.h"
#include "import/importcommand.h"
#include "import/importplan.h"
#include "import/importsource.h"
#include "import/install.h"
#include "rules/idnumber.h"
#include "shell/mainfrm.h"
#include "store/backups.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

using Rows = QList<QStringList>;

// Household number and identity number of what init puts in the register. A file row that repeats
// one of them collides with a stored row, not with another row of the file.
const QString kNumber = QStringLiteral("110-8");
const QString kHeadId = QStringLiteral("110101198005051234");

// A citizen number whose check character is right.
QString citizen(const QString& first17) {
    // Seventeen digits go in and eighteen characters come out, so rows built with it raise no
    // warning about the check character.
    return first17 + rules::IdCheckCharacter(first17);
}

QString csvCell(const QString& value) {
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The header is quoted like the rows, and the text is encoded as a whole, without a byte-order
// mark. The folder has to exist already; writeRegister makes it.
void writeCsv(const QString& path, const QStringList& header, const Rows& rows, const QByteArray& encoding = "UTF-8") {
    QString text;
    for (const QStringList& row : Rows{header} + rows) {
        QStringList cells;
        for (const QString& cell : row) {
            cells << csvCell(cell);
        }
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    QStringEncoder encoder(encoding.constData());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encoder.encode(text));
}

// A household of two and one moved out, the columns in the register's order, as the program's export writes them.
Rows households() {
    // Tests change these cells by position: 0 is the kind of household, 2 its number, 3 the
    // address. The last three are empty for a household still present and filled for 320-2, which
    // has moved out.
    return {{QStringLiteral("农业户口"), QStringLiteral("王𠀀"), QStringLiteral("320-1"),
             QStringLiteral("南京市玄武区一号"), QStringLiteral("2020-3-4"), QString(), QString(), QString()},
            {QStringLiteral("非农业户口"), QStringLiteral("赵六"), QStringLiteral("320-2"),
             QStringLiteral("南京市鼓楼区二号"), QStringLiteral("2019-1-2"), QStringLiteral("2019-1-2"),
             QStringLiteral("上海"), QStringLiteral("是")}};
}

// Gives the 16 cells of a person in the register's order. Tests reach into them by position: 0
// name, 1 identity number, 2 relation to the head, 7 birth date, 8 education, 12 household number.
// The default birth date 1980055 is 1980, 05, 5: the month has two digits, the day no leading
// zero.
QStringList personRow(const QString& id, const QString& name, const QString& number, const QString& relation,
                      const QString& birthDate = QStringLiteral("1980055"), const QString& movedOut = QString()) {
    return {name,
            id,
            relation,
            QStringLiteral("男"),
            QStringLiteral("南京"),
            QStringLiteral("汉族"),
            QStringLiteral("江苏"),
            birthDate,
            QStringLiteral("本科"),
            QStringLiteral("已婚"),
            QStringLiteral("南京大学"),
            QStringLiteral("教师"),
            number,
            QString(),
            QString(),
            movedOut};
}

// Both belong to 320-1, which needs the first of them as its head. The second carries the
// moved-out flag and appears again in movedOutPersons under the same identity number.
Rows persons() {
    return {personRow(citizen(QStringLiteral("32010219800505123")), QStringLiteral("王𠀀"), QStringLiteral("320-1"),
                      QStringLiteral("户主")),
            personRow(citizen(QStringLiteral("32010220050101123")), QStringLiteral("王小明"), QStringLiteral("320-1"),
                      QStringLiteral("子"), QStringLiteral("2005011"), QStringLiteral("是"))};
}

Rows movedOutHouseholds() {
    return {{QStringLiteral("2024-6-1"), QStringLiteral("上海市"), QStringLiteral("320-2"), QStringLiteral("赵六")}};
}

Rows movedOutPersons() {
    return {{QStringLiteral("2024-7-1"), QStringLiteral("北京市"), QStringLiteral("王小明"),
             citizen(QStringLiteral("32010220050101123")), QStringLiteral("320-1")}};
}

// Rows count from 1 without the header, so persons()[1] is row 2. Gives the first problem of that
// row, or null; the pointer leads into `plan` and lasts no longer than it does.
const import::Problem* problemOf(const import::Plan& plan, const QString& table, qsizetype row) {
    for (const import::Problem& problem : plan.problems) {
        if (problem.table == table && problem.row == row) {
            return &problem;
        }
    }
    return nullptr;
}

}  // namespace

class ImportTest : public QObject {
    Q_OBJECT

  private:
    // Made in init and dropped in cleanup, which Qt Test runs around each data row too, so nothing
    // one row imports is seen by the next.
    std::unique_ptr<RegisterFixture> fixture;

    QString inProgram(const QString& name) const { return fixture->programDirectory() + QLatin1Char('/') + name; }

    // The register's four tables as CSV files beside each other; 户口表.csv is the one chosen.
    QString writeRegister(const Rows& householdRows, const Rows& personRows, const QByteArray& encoding = "UTF-8") {
        // QFile does not make folders, so without this the four files could not be opened for
        // writing.
        QDir(fixture->programDirectory()).mkpath(QStringLiteral("来源"));
        const QString folder = inProgram(QStringLiteral("来源"));
        writeCsv(folder + QStringLiteral("/户口表.csv"), store::tableColumns(RegisterTable::Households), householdRows,
                 encoding);
        writeCsv(folder + QStringLiteral("/人口表.csv"), store::tableColumns(RegisterTable::Persons), personRows,
                 encoding);
        writeCsv(folder + QStringLiteral("/户迁出表.csv"), store::tableColumns(RegisterTable::MovedOutHouseholds),
                 movedOutHouseholds(), encoding);
        writeCsv(folder + QStringLiteral("/人迁出表.csv"), store::tableColumns(RegisterTable::MovedOutPersons),
                 movedOutPersons(), encoding);
        // Only this path is handed on; the other three tables have to be found beside it.
        return folder + QStringLiteral("/户口表.csv");
    }

    import::Plan planOf(const QString& path) { const import::Source source = import::readSource(path);
    // Stops after the check, so a test can look at the problems while nothing has been written.
    // The columns are matched as for a whole register, four tables at once.
    return import::checkAgainstRegister(import::inputsOf(source, import::wholeRegisterBindings(source)));
}

// Logs in, opens the screen and chooses `path`, leaving the import itself to the caller. Null when
// the menu action could not be triggered.
QWidget*
openImportScreen(const QString& path) {
    fixture->login();
    if (!triggerAction(QStringLiteral("daoru"))) {
        return nullptr;
    }
    QWidget* frmdaoru = screen(QStringLiteral("frmdaoru"));
    // The file dialog comes up within the click below, so its answer has to be ready before it.
    fixture->answerOpenFile(path);
    click(frmdaoru, QStringLiteral("Command1"));
    return frmdaoru;
}

private Q_SLOTS:
// Runs once, before the first init and so before any fixture is made.
void initTestCase() {
    import::install();
}
void init() {
    fixture = std::make_unique<RegisterFixture>();
    fixture->seedHousehold(household(kNumber, QStringLiteral("张三")),
                           {person(kHeadId, QStringLiteral("张三"), kNumber)});
}
// Dropped here and not left to init: assigning there would make the new fixture before the old one
// is gone, and two registers would exist at once.
void cleanup() {
    fixture.reset();
}

// An empty `stored` stands for a date that is refused. Dates that are accepted become year,
// two-digit month and day without a leading zero.
void birthDatesInTheRegistersForm_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("stored");
    QTest::newRow("dashes") << QStringLiteral("1980-05-01") << QStringLiteral("1980051");
    QTest::newRow("slashes") << QStringLiteral("1980/5/1") << QStringLiteral("1980051");
    // Eight digits are read as a date and not passed through: 19800501 loses the zero of its day
    // and becomes 1980051.
    QTest::newRow("digits") << QStringLiteral("19800501") << QStringLiteral("1980051");
    // A day of two digits needs no change, so the text comes out as it went in.
    QTest::newRow("register's own") << QStringLiteral("19800515") << QStringLiteral("19800515");
    // A date cell from Access carries midnight as its time, which is dropped. Another time of day,
    // as in the last row, is refused, since dropping it would lose something.
    QTest::newRow("date cell") << QStringLiteral("1980-05-15 00:00:00") << QStringLiteral("19800515");
    QTest::newRow("Chinese") << QStringLiteral("1980年12月31日") << QStringLiteral("19801231");
    QTest::newRow("month only") << QStringLiteral("1980-5") << QString();
    // The century is not guessed.
    QTest::newRow("two-digit year") << QStringLiteral("80-5-1") << QString();
    QTest::newRow("no such day") << QStringLiteral("1980-02-30") << QString();
    QTest::newRow("a time of day") << QStringLiteral("1980-05-15 13:30:00") << QString();
}

void birthDatesInTheRegistersForm() {
    QFETCH(QString, written);
    QFETCH(QString, stored);
    // birthDateText gives no value for a refused date; value_or turns that into the empty text of
    // the data row.
    QCOMPARE(import::birthDateText(written).value_or(QString()), stored);
}

// Each problem of a row refuses it (or warns) with its reason; the other rows stay good.
void everyProblemBeforeAnythingIsWritten_data() {
    QTest::addColumn<Rows>("householdRows");
    QTest::addColumn<Rows>("personRows");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("reason");
    const QString householdTable = QStringLiteral("户口表");
    const QString personTable = QStringLiteral("人口表");
    // The sets start from good rows and one cell is changed, so the reason can come only from that
    // change. `row` counts from 1: index 1 is row 2.
    Rows taken = households();
    taken[1][2] = kNumber;
    QTest::newRow("household number in the register")
        << taken << persons() << householdTable << 2 << true << QStringLiteral("户号已在户籍中");
    // The reason names both rows, 1 and 2, so the clerk can find the pair; the test looks at the
    // second.
    Rows twice = households();
    twice[1][2] = QStringLiteral("320-1");
    QTest::newRow("household number twice")
        << twice << persons() << householdTable << 2 << true << QStringLiteral("户号在文件中重复（第 1、2 行）");
    Rows idTaken = persons();
    idTaken[1][1] = kHeadId;
    QTest::newRow("identity number in the register")
        << households() << idTaken << personTable << 2 << true << QStringLiteral("身份证号已在户籍中");
    Rows idTwice = persons();
    idTwice[1][1] = idTwice[0][1];
    QTest::newRow("identity number twice")
        << households() << idTwice << personTable << 2 << true << QStringLiteral("身份证号在文件中重复");
    Rows nowhere = persons();
    nowhere[1][12] = QStringLiteral("999-9");
    QTest::newRow("household nowhere") << households() << nowhere << personTable << 2 << true
                                       << QStringLiteral("户号所指的户既不在户籍中也不在文件中");
    // The fault is in the household, but the row looked at is its first person: whoever belongs to
    // a refused household is refused with it.
    Rows refusedHousehold = households();
    refusedHousehold[0][0] = QStringLiteral("城镇户口");
    QTest::newRow("household of the file refused")
        << refusedHousehold << persons() << personTable << 1 << true << QStringLiteral("所属的户不能导入");
    // 本人 is not 户主, and the other person is a 子, so 320-1 has no head. The problem is put on the
    // household's row, not on a person's.
    Rows headless = persons();
    headless[0][2] = QStringLiteral("本人");
    QTest::newRow("household without a head")
        << households() << headless << householdTable << 1 << true << QStringLiteral("此户没有户主");
    // There is no month 13. The reason quotes the text as the file has it.
    Rows badDate = persons();
    badDate[1][7] = QStringLiteral("2005-13-01");
    QTest::newRow("birth date unreadable")
        << households() << badDate << personTable << 2 << true << QStringLiteral("出生日期“2005-13-01”无法识别");
    // The wrong check character is "0", or "1" where "0" would be right, so it differs from the
    // right one in either case. This is the one row here that expects a warning, with `refused`
    // false.
    Rows badCheck = persons();
    badCheck[1][1] =
        QStringLiteral("32010220050101123") +
        (rules::IdCheckCharacter(QStringLiteral("32010220050101123")) == QStringLiteral("0") ? QStringLiteral("1")
                                                                                             : QStringLiteral("0"));
    QTest::newRow("identity number's check")
        << households() << badCheck << personTable << 2 << false << QStringLiteral("校验");
    Rows longName = persons();
    // 21 characters but 42 UTF-16 units, one character over the limit of 20 that the reason names.
    longName[1][0] = QStringLiteral("𠀀").repeated(21);
    QTest::newRow("name too long") << households() << longName << personTable << 2 << true
                                   << QStringLiteral("姓名超过 20 个字符");
    Rows control = persons();
    // U+0001 between two ordinary characters; it would not show on the screen, which makes the
    // reason the clerk's only hint.
    control[1][0] = QStringLiteral("王\x01明");
    QTest::newRow("character that cannot be stored")
        << households() << control << personTable << 2 << true << QStringLiteral("不能保存的字符");
    Rows choice = persons();
    choice[1][8] = QStringLiteral("研究生");
    QTest::newRow("not a choice") << households() << choice << personTable << 2 << true
                                  << QStringLiteral("文化程度“研究生”不是可选的值");
}

void everyProblemBeforeAnythingIsWritten() {
    QFETCH(Rows, householdRows);
    QFETCH(Rows, personRows);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(bool, refused);
    QFETCH(QString, reason);
    // Taken before the file is even written and compared at the end, so reading and checking are
    // both shown to leave the register alone.
    const QByteArray before = fixture->registerRows();
    const import::Plan plan = planOf(writeRegister(householdRows, personRows));
    const import::Problem* problem = problemOf(plan, table, row);
    // Has to come before the fields are read, as problemOf gives null when the row has no problem.
    QVERIFY(problem != nullptr);
    QCOMPARE(problem->refused, refused);
    QVERIFY2(problem->reason.contains(reason), qPrintable(problem->reason));
    QCOMPARE(fixture->registerRows(), before);
}

// The program's own tables as CSV, in either encoding, imported row for row, moved-out rows and flags included.
void wholeRegisterImportedRowForRow_data() {
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("UTF-8") << QByteArray("UTF-8");
    QTest::newRow("GB18030") << QByteArray("GB18030");
}

void wholeRegisterImportedRowForRow() {
    QFETCH(QByteArray, encoding);
    QWidget* frmdaoru = openImportScreen(writeRegister(households(), persons(), encoding));
    QVERIFY(frmdaoru != nullptr);
    // The action bdb is off while the import is open and must be on again once it is done, which
    // the last check looks at.
    QVERIFY(!actionEnabled(QStringLiteral("bdb")));
    QCOMPARE(statusText(), QStringLiteral("导入数据"));
    // Nobody chose the encoding: the screen has to show the one it found in the file.
    QCOMPARE(text(frmdaoru, QStringLiteral("Combo3")), QString::fromLatin1(encoding));
    QVERIFY(text(frmdaoru, QStringLiteral("Combo1")).startsWith(QStringLiteral("整个户籍")));
    // The preview shows the households as they will be stored.
    QCOMPARE(gridRows(frmdaoru, QStringLiteral("DataGrid2")), households());
    QVERIFY(click(frmdaoru, QStringLiteral("Command4")));
    QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
    QVERIFY2(fixture->lastMessage().text.startsWith(
                 QStringLiteral("导入完成：户口 2 条、人口 2 条、户迁出记录 1 条、人迁出记录 1 条")),
             qPrintable(fixture->lastMessage().text));
    // mid(1) passes over the seeded household. The moved-out tables below started empty and are
    // compared whole.
    QCOMPARE(fixture->rows(RegisterTable::Households).mid(1), households());
    QCOMPARE(fixture->rows(RegisterTable::Persons).mid(1), persons());
    QCOMPARE(fixture->rows(RegisterTable::MovedOutHouseholds), movedOutHouseholds());
    QCOMPARE(fixture->rows(RegisterTable::MovedOutPersons), movedOutPersons());
    // The import leaves its entry at the end of the log, with the name of the chosen file, so it
    // can be traced later.
    const QList<QStringList> log = fixture->rows(RegisterTable::OperatorLog);
    QVERIFY(log.last().join(u'|').contains(QStringLiteral("导入")));
    QVERIFY(log.last().join(u'|').contains(QStringLiteral("户口表.csv")));
    // Exactly one copy of the register, named as taken before the import, has to be there to go
    // back to.
    QVERIFY(QDir(store::backups::backupDirectory()).entryList({QStringLiteral("导入前-*.mdb")}).size() == 1);
    QVERIFY(actionEnabled(QStringLiteral("bdb")));
}

// Refused rows: the clerk imports the good rows, or nothing.
void goodRowsOrNothing_data() {
    QTest::addColumn<bool>("goodRowsOnly");
    QTest::newRow("nothing") << false;
    QTest::newRow("good rows") << true;
}

void goodRowsOrNothing() {
    QFETCH(bool, goodRowsOnly);
    Rows withNowhere = persons();
    // A third person, good in itself, whose household 999-9 is neither in the register nor in the
    // file. It makes the single problem expected below.
    withNowhere << personRow(citizen(QStringLiteral("32010219900101123")), QStringLiteral("无户"),
                             QStringLiteral("999-9"), QStringLiteral("子"), QStringLiteral("1990011"));
    QWidget* frmdaoru = openImportScreen(writeRegister(households(), withNowhere));
    QVERIFY(click(frmdaoru, QStringLiteral("Command2")));
    const Rows problems = gridRows(frmdaoru, QStringLiteral("DataGrid3"));
    QCOMPARE(problems.size(), 1);
    // Table, row, identity number and verdict; the new person is the third row of its file.
    QCOMPARE(problems.first().mid(0, 4),
             (QStringList{QStringLiteral("人口表"), QStringLiteral("3"), citizen(QStringLiteral("32010219900101123")),
                          QStringLiteral("拒绝")}));
    fixture->answerSaveFile(inProgram(QStringLiteral("问题.csv")));
    QVERIFY(click(frmdaoru, QStringLiteral("Command3")));
    QFile exported(inProgram(QStringLiteral("问题.csv")));
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(exported.readAll()).contains(QStringLiteral("既不在户籍中也不在文件中")));
    const QByteArray before = fixture->registerRows();
    // The question comes up within the click on Command4, so the answer has to be set first. Yes
    // means the good rows, no means nothing at all.
    fixture->answerQuestion(goodRowsOnly);
    QVERIFY(click(frmdaoru, QStringLiteral("Command4")));
    QVERIFY(fixture->questions().last().text.startsWith(QStringLiteral("有 1 行不能导入")));
    if (!goodRowsOnly) {
        QCOMPARE(fixture->registerRows(), before);
        // After a no the screen stays open, so the clerk can mend the file and try again.
        QVERIFY(screen(QStringLiteral("frmdaoru")) != nullptr);
        return;
    }
    // The seeded head and the two good persons; the one of 999-9 was left out.
    QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 3);
    QCOMPARE(fixture->rows(RegisterTable::Persons).mid(1), persons());
}

// 取消 during the writing leaves the register as it was.
void cancelLeavesTheRegister() {
    Rows many = persons();
    // Makes 122 persons in all, so that there is a good deal of writing to cancel.
    for (int i = 0; i < 120; ++i) {
        // `i` is padded to eight digits after a prefix of ten, so 7 gives 320102199000000007: 18
        // digits, different for each person.
        many << personRow(QStringLiteral("3201021990%1").arg(i, 8, 10, QLatin1Char('0')),
                          QStringLiteral("成员%1").arg(i), QStringLiteral("320-1"), QStringLiteral("亲属"));
    }
    QWidget* frmdaoru = openImportScreen(writeRegister(households(), many));
    const QByteArray before = fixture->registerRows();
    // Queued before the import is started. It fires when events are next handled, which is inside
    // the click below, and so presses cancel while that click is still at work.
    QTimer::singleShot(0, frmdaoru, [frmdaoru] { click(frmdaoru, QStringLiteral("Command5")); });
    QVERIFY(click(frmdaoru, QStringLiteral("Command4")));
    QCOMPARE(fixture->lastMessage().text, QStringLiteral("导入已取消，数据库没有改变"));
    QCOMPARE(fixture->registerRows(), before);
    // The button must be usable again, or a cancelled import could not be repeated without leaving
    // the screen.
    QVERIFY(control<QWidget>(frmdaoru, QStringLiteral("Command4"))->isEnabled());
}

// nwind's Employees through a column match and fixed values into persons of one household.
void employeesOfAnAccessFileIntoAHousehold() {
    QWidget* frmdaoru = openImportScreen(QStringLiteral(HUJI_IMPORT_FIXTURES "/nwind.mdb"));
    QVERIFY(frmdaoru != nullptr);
    QVERIFY(choose(frmdaoru, QStringLiteral("Combo1"), QStringLiteral("人口（人口表）")));
    QVERIFY(choose(frmdaoru, QStringLiteral("Combo2"), QStringLiteral("Employees")));
    auto* grid = control<QTableWidget>(frmdaoru, QStringLiteral("DataGrid1"));
    const QStringList columns = store::tableColumns(RegisterTable::Persons);
    // Register column to file column. 出生日期 is in neither map, yet the preview below shows it
    // filled: the screen matches BirthDate by itself.
    const QHash<QString, QString> fromFile = {{QStringLiteral("姓名"), QStringLiteral("LastName")},
                                              {QStringLiteral("身份证号"), QStringLiteral("EmployeeID")},
                                              {QStringLiteral("出生地"), QStringLiteral("City")},
                                              {QStringLiteral("籍贯"), QStringLiteral("Country")}};
    // Values given to all the imported persons, for columns Employees has nothing for. The
    // household is the seeded one, so no household has to be in the file.
    const QHash<QString, QString> fixed = {
        {QStringLiteral("与户主关系"), QStringLiteral("职员")}, {QStringLiteral("性别"), QStringLiteral("女")},
        {QStringLiteral("民族"), QStringLiteral("汉族")},       {QStringLiteral("文化程度"), QStringLiteral("其他")},
        {QStringLiteral("婚姻状况"), QStringLiteral("未婚")},   {QStringLiteral("户号"), kNumber}};
    for (int r = 0; r < columns.size(); ++r) {
        if (fromFile.contains(columns.at(r))) {
            // Row r of the grid stands for column r of the register table; cell 1 holds the choice
            // of a file column and cell 2 the fixed value.
            auto* from = qobject_cast<QComboBox*>(grid->cellWidget(r, 1));
            from->setCurrentIndex(from->findText(fromFile.value(columns.at(r))));
            // Setting the index from code does not send `activated`, which Qt keeps for a choice
            // made by the user, so it is sent by hand for the screen to take notice.
            emit from->activated(from->currentIndex());
        }
        if (fixed.contains(columns.at(r))) {
            grid->item(r, 2)->setText(fixed.value(columns.at(r)));
        }
    }
    // The stored 1948-12-08 00:00:00 appears as 1948128: 1948, 12, 8. The preview shows what will
    // be stored, not what the file holds.
    QCOMPARE(gridRows(frmdaoru, QStringLiteral("DataGrid2")).first().mid(0, 8),
             (QStringList{QStringLiteral("Davolio"), QStringLiteral("1"), QStringLiteral("职员"), QStringLiteral("女"),
                          QStringLiteral("Seattle"), QStringLiteral("汉族"), QStringLiteral("USA"),
                          QStringLiteral("1948128")}));
    QVERIFY(click(frmdaoru, QStringLiteral("Command4")));
    QVERIFY2(fixture->lastMessage().text.startsWith(QStringLiteral("导入完成：户口 0 条、人口 9 条")),
             qPrintable(fixture->lastMessage().text));
    // The file is read a second time, apart from the screen, to have something to compare the
    // stored rows with.
    const QList<import::SourceTable> tables = import::readAccessFile(QStringLiteral(HUJI_IMPORT_FIXTURES "/nwind.mdb"));
    const auto employees = std::find_if(tables.begin(), tables.end(), [](const import::SourceTable& t) {
        return t.name == QStringLiteral("Employees");
    });
    const Rows stored = fixture->rows(RegisterTable::Persons).mid(1);
    QCOMPARE(stored.size(), employees->rows.size());
    // Compared by position, so the persons also have to be stored in the order of the file.
    for (int i = 0; i < stored.size(); ++i) {
        const QStringList& source = employees->rows.at(i);
        QCOMPARE(stored.at(i).at(0), source.at(employees->columns.indexOf(QStringLiteral("LastName"))));
        // value() throws when a date could not be read, so this also demands a readable birth date
        // for each employee.
        QCOMPARE(stored.at(i).at(7),
                 import::birthDateText(source.at(employees->columns.indexOf(QStringLiteral("BirthDate")))).value());
        QCOMPARE(stored.at(i).at(12), kNumber);
    }
}

// huji --import: the problems printed, nothing written unless clean or asked for the good rows.
// Texts reach the register character for character, whatever marks they carry.
void textsStoredAsGiven_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("quotes") << QStringLiteral("南京市\"玄武区\"一号");
    // The text is 南京市\玄武区\"一号: a backslash right before a quote, which a writer that escapes only
    // one of the two would spoil.
    QTest::newRow("backslashes") << QStringLiteral("南京市\\玄武区\\\"一号");
    // Blanks at both ends have to survive, so nothing on the way may trim the cell.
    QTest::newRow("comma and blanks") << QStringLiteral("  南京市, 玄武区 一号  ");
    QTest::newRow("beyond the BMP") << QStringLiteral("𠀀𪚥市𠮷一号");
}

void textsStoredAsGiven() {
    QFETCH(QString, address);
    Rows householdRows = households();
    householdRows[0][3] = address;
    QString printed;
    // Both streams write into one text that is not looked at; the status and the stored rows
    // decide.
    QTextStream out(&printed);
    QTextStream err(&printed);
    // With `false` a single refused row would stop the import and give 1, so 0 also says that the
    // address raised no refusal.
    QCOMPARE(import::importFromCommandLine(writeRegister(householdRows, persons()), false, out, err), 0);
    QCOMPARE(fixture->rows(RegisterTable::Households).mid(1), householdRows);
}

void fromTheCommandLine_data() {
    QTest::addColumn<bool>("clean");
    QTest::addColumn<bool>("goodRowsOnly");
    QTest::addColumn<int>("status");
    // The count includes the seeded head: 3 is the head and two imported persons, 1 the head
    // alone.
    QTest::addColumn<int>("persons");
    QTest::newRow("clean") << true << false << 0 << 3;
    QTest::newRow("refused rows") << false << false << 1 << 1;
    // Same file as the row before, but the refused person is left out and the others are stored,
    // which counts as success.
    QTest::newRow("good rows only") << false << true << 0 << 3;
}

void fromTheCommandLine() {
    QFETCH(bool, clean);
    QFETCH(bool, goodRowsOnly);
    QFETCH(int, status);
    QFETCH(int, persons);
    // The fetched `persons` hides the function of that name, so `::` is needed to reach it.
    Rows personRows = ::persons();
    if (!clean) {
        // The identity number is that of the seeded head, so this row is refused while those
        // before it stay good.
        personRows << personRow(kHeadId, QStringLiteral("重号"), QStringLiteral("320-1"), QStringLiteral("子"));
    }
    const QString path = writeRegister(households(), personRows);
    QString printed;
    QString complaint;
    QTextStream out(&printed);
    QTextStream err(&complaint);
    QCOMPARE(import::importFromCommandLine(path, goodRowsOnly, out, err), status);
    // The problem is printed whenever it exists, also when the good rows are imported in spite of
    // it, and it goes to `out`, not to `err`.
    QCOMPARE(printed.contains(QStringLiteral("身份证号已在户籍中")), !clean);
    QCOMPARE(fixture->rows(RegisterTable::Persons).size(), persons);
}
}
;

HUJI_TEST_MAIN(ImportTest)
#include "tst_import.moc"
