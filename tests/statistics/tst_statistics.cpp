/*
 * Checks the statistics screen from the register to the exported file, with the clock held at a
 * fixed day. Before each test a new fixture is seeded with a small register whose counts can be
 * worked out by hand; the tests then open the screen through its menu action and compare its
 * grids, files, messages and menu states with those counts. One test swaps in generated persons
 * with partly spoiled dates, and a few call the age and CSV functions directly. Seeding comes
 * before opening the screen, and a dialog's answer is prepared before the click that asks for it.
 */
#include <QChartView>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTabWidget>

#include "documents/tableexport.h"
#include "output/install.h"
#include "output/pdfpages.h"
#include "statistics/figures.h"
#include "statistics/install.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"
#include "zipentries.h"

using namespace huji;
using namespace huji::test;

namespace {

// The ages, the preselected year and the expected tables below all depend on this day, so moving
// it means working them out again.
const QDateTime kToday(QDate(2026, 6, 15), QTime(10, 0));

// The register whose figures are known by construction; the comment after each person says where
// the person is counted on 2026-6-15.
struct Resident {
    const char* id;
    const char* household;
    const char* relation;
    const char* sex;
    const char* ethnicGroup;
    const char* education;
    const char* marital;
    // Year and two-digit month, then the day with or without a leading zero: "1940101" is 1
    // October 1940.
    const char* birthDate;
    // Empty means no move and is counted nowhere, while "bad" is counted in the row of unreadable
    // dates.
    const char* moveInDate;
    // True adds a record of moving out next to the person's own record, which stays in the
    // register; the figures have to leave such a person out.
    bool movedOutAlone;
};

const Resident kResidents[] = {
    {"P1", "A-1", "户主", "男", "汉族", "本科", "已婚", "19660615", "", false},          // 60 today: 60-79
    {"P2", "A-1", "配偶", "女", "汉族", "高中", "已婚", "19660616", "2026-3-9", false},  // 59: 35-59
    {"P3", "A-1", "子女", "男", "回族", "小学", "未婚", "20200229", "", false},          // 29 February: 6
    {"P7", "A-1", "子女", "男", "汉族", "本科", "已婚", "19900101", "2026-1-20", true},  // moved out: nowhere
    {"P4", "A-2", "户主", "女", "汉族", "初中", "未婚", "20190615", "", false},          // 7 today: 7-17
    {"P5", "A-2", "子女", "男", "汉族", "其他", "已婚", "1980135", "", false},           // month 13: unreadable
    {"P6", "A-3", "户主", "女", "满族", "大专", "未婚", "1940101", "bad", false},        // 86: 80+
    {"P8", "A-3", "子女", "女", "汉族", "本科", "未婚", "20080615", "2025-7-1", false},  // 18 today: 18-34
    {"P9", "A-3", "子女", "女", "", "本科", "未婚", "20190616", "", false},              // 6, 民族 not given
};

struct Home {
    const char* number;
    const char* category;
    const char* registered;
    const char* movedIn;
};

// The moved-out household still counts among the registrations and departures of its months, but
// no longer in the table by category.
const Home kHomes[] = {
    {"A-1", "非农业户口", "2026-1-5", ""},
    {"A-2", "农业户口", "2026-3-9", "2026-3-9"},
    {"A-3", "农转非户口", "2026/4/1", ""},  // a date the program cannot read
    {"B-1", "农业户口", "2026-3-2", ""},    // moved out as a whole: its persons are gone
};

// The tables above hold UTF-8 bytes, which have to be decoded before they are compared with the
// texts on the screen.
QString q(const char* text) {
    return QString::fromUtf8(text);
}

using Rows = QList<QStringList>;

Rows rows(std::initializer_list<QStringList> lines) {
    return Rows(lines);
}

// A person of the generated register, with where the figures must count them, known by construction.
struct DatedPerson {
    QString birthDate;
    QString sex;
    QString moveInDate;
    // Stays -1 for a spoiled birth date, so the person lands in the row for unreadable ones.
    int ageGroup = -1;  // into statistics::kAgeGroups; -1: the birth date cannot be read
    int moveMonth = 0;  // of 2026; -1: the date cannot be read; 0: another year
};

// Puts the date into one number whose order is that of the calendar: 15 June 2026 becomes
// 20260615.
int yearMonthDay(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// Completed years from the date digits alone: 29 February comes round on 1 March.
int groupOfAgeOn(const QDate& born, const QDate& today) {
    // The division drops the unfinished year: 20260615 - 20190616 = 69999 gives 6, and a birth one
    // day earlier gives 70000 and so 7. This is worked out without statistics::ageOn, so that an
    // error there cannot hide in the expected values.
    const int age = (yearMonthDay(today) - yearMonthDay(born)) / 10000;
    int group = 0;
    // Each starting age that has been reached moves the person one group on: 59 passes 7, 18 and
    // 35 and ends in group 3. The numbers must match the groups in statistics::kAgeGroups.
    for (const int start : {7, 18, 35, 60, 80}) {
        group += age >= start ? 1 : 0;
    }
    return group;
}

QString fullWidthDigits(const QString& text) {
    QString wide;
    for (const QChar c : text) {
        // Full-width digits lie 0xFEE0 above the ASCII ones, so "0" (0x30) becomes U+FF10. Unicode
        // still calls them digits, which is why a loose digit test would let them through.
        wide += c.isDigit() ? QChar(static_cast<char16_t>(c.unicode() + 0xFEE0)) : c;
    }
    return wide;
}

// The slips that make a date text no date: a line break or a blank around it, full-width digits.
QString slipped(const QString& text, int kind) {
    // Callers draw a kind from 0 to 4; the last one falls to the default branch.
    switch (kind) {
        case 0:
            return text + QStringLiteral("\n");
        case 1:
            return QStringLiteral(" ") + text;
        case 2:
            return text + QStringLiteral(" ");
        case 3:
            return text + QStringLiteral("\r\n");
        default:
            return fullWidthDigits(text);
    }
}

QList<DatedPerson> generatedPersons(const QDate& today) {
    // The fixed seed gives the same 240 persons on every run, so a failure can be repeated.
    // Adding, removing or reordering a draw below changes all the persons after it.
    QRandomGenerator random(20261222);
    const QDate first(1910, 1, 1);
    QList<DatedPerson> persons;
    for (int i = 0; i < 240; ++i) {
        DatedPerson p;
        p.sex = random.bounded(2) == 0 ? QStringLiteral("男") : QStringLiteral("女");
        // The upper bound is exclusive, so the + 1 lets today itself be drawn as a birth date; a
        // later day, which would be unreadable as a birth date, cannot come up.
        const QDate born = first.addDays(random.bounded(first.daysTo(today) + 1));
        // As the form stores it: the day without a leading zero.
        const QString stored = born.toString(QStringLiteral("yyyyMM")) + QString::number(born.day());
        // About one person in four gets a spoiled text. The group is set in the other branch
        // alone, so a spoiled date keeps the -1 it started with.
        if (random.bounded(4) == 0) {
            p.birthDate = slipped(stored, static_cast<int>(random.bounded(5)));
        } else {
            p.birthDate = stored;
            p.ageGroup = groupOfAgeOn(born, today);
        }
        // The 730 days cover 2025 and 2026 exactly, up to 31 December 2026. Days after today can
        // therefore occur, and they count in their month like any other.
        const QDate movedIn = QDate(2025, 1, 1).addDays(random.bounded(730));
        const QString written = QStringLiteral("%1-%2-%3").arg(movedIn.year()).arg(movedIn.month()).arg(movedIn.day());
        if (random.bounded(4) == 0) {
            p.moveInDate = slipped(written, static_cast<int>(random.bounded(5)));
            // Has to be set here, because the default of 0 would mean a readable date in another
            // year.
            p.moveMonth = -1;
        } else {
            p.moveInDate = written;
            p.moveMonth = movedIn.year() == 2026 ? movedIn.month() : 0;
        }
        persons << p;
    }
    return persons;
}

}  // namespace

class StatisticsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    void seedRegister() {
        for (const Home& home : kHomes) {
            store::HouseholdRecord h = household(q(home.number), QStringLiteral("户主"));
            h.category = q(home.category);
            h.registrationDate = q(home.registered);
            h.moveInDate = q(home.movedIn);
            fixture->seedHousehold(h);
        }
        for (const Resident& r : kResidents) {
            // The id serves as both number and name, so a person in a failed comparison is easy to
            // find in kResidents.
            store::PersonRecord p = person(q(r.id), q(r.id), q(r.household), q(r.relation));
            p.sex = q(r.sex);
            p.ethnicGroup = q(r.ethnicGroup);
            p.education = q(r.education);
            p.maritalStatus = q(r.marital);
            p.birthDate = q(r.birthDate);
            p.moveInDate = q(r.moveInDate);
            fixture->seedPerson(p);
            // The record repeats the person's id and household, which is what ties it to the entry
            // seeded just before.
            if (r.movedOutAlone) {
                fixture->seedMovedOutPerson(
                    {QStringLiteral("2026-6-1"), QStringLiteral("上海"), q(r.id), q(r.id), q(r.household)});
            }
        }
        // The date falls in the same month as the household's registration, so March shows both an
        // arrival in the register and a departure.
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-3-20"), QStringLiteral("天津"), QStringLiteral("B-1"), QStringLiteral("户主")});
    }

    // Returns null when the menu action cannot be triggered. The form reads what has been seeded
    // by then, so tests change the register before this call.
    QWidget* openStatistics() {
        if (!triggerAction(QStringLiteral("tongjitu"))) {
            return nullptr;
        }
        return screen(QStringLiteral("frmtongji"));
    }

    QWidget* page(QWidget* statistics, const QString& name) { return control(statistics, name); }

    // Shows the tab of that page, as a click on it would.
    void showTab(QWidget* statistics, const QString& name) {
        // The exports of a single figure take the page that is shown, so a test picks its tab
        // before it clicks an export button.
        auto* tabs = control<QTabWidget>(statistics, QStringLiteral("TabStrip1"));
        tabs->setCurrentWidget(page(statistics, name));
        settle();
    }

    QString exported(const QString& name) const { return QDir(fixture->programDirectory()).filePath(name); }

    // The rows of a list whose 是否已迁出 is not "是".
    int registeredInList(const QString& entry, const QString& listName) {
        // With -1 the later comparison fails, since no total on the screen can be negative.
        if (!triggerAction(entry)) {
            return -1;
        }
        QWidget* list = screen(listName);
        int registered = 0;
        for (const QStringList& row : gridRows(list)) {
            // The mark of having moved out stands in the last column; P7 carries it and is left
            // out here as in the figures.
            registered += row.last() == QStringLiteral("是") ? 0 : 1;
        }
        // Closes the list, so the next screen is opened from the main window again.
        click(list, QStringLiteral("Command1"));
        return registered;
    }

  private Q_SLOTS:
    void initTestCase() {
        statistics::install();
        output::install();
    }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // The clock is set before login and before any screen opens, so nothing is worked out from
        // the real date.
        fixture->setNow(kToday);
        seedRegister();
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    void figuresCountTheStillRegistered_data() {
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<Rows>("expected");
        // Eight of the nine residents count, because P7 has moved out; the men left are P1, P3 and
        // P5.
        QTest::newRow("性别") << "xingbie" << rows({{"男", "3"}, {"女", "5"}, {"合计", "8"}});
        // P9 has no entry for this field and gets a row of its own, so the rows still add up to
        // the total.
        QTest::newRow("民族") << "minzu"
                              << rows({{"汉族", "5"}, {"回族", "1"}, {"满族", "1"}, {"（未填）", "1"}, {"合计", "8"}});
        QTest::newRow("文化程度") << "wenhua"
                                  << rows({{"小学", "1"},
                                           {"初中", "1"},
                                           {"高中", "1"},
                                           {"大专", "1"},
                                           {"本科", "3"},
                                           {"其他", "1"},
                                           {"合计", "8"}});
        QTest::newRow("婚姻状况") << "hunyin" << rows({{"未婚", "5"}, {"已婚", "3"}, {"合计", "8"}});
        // The columns are men, women and both. P5 with month 13 has a row of its own instead of
        // being dropped, which keeps the total at 8, as in the other tables of persons.
        QTest::newRow("年龄") << "nianling"
                              << rows({{"0-6岁", "1", "1", "2"},
                                       {"7-17岁", "0", "1", "1"},
                                       {"18-34岁", "0", "1", "1"},
                                       {"35-59岁", "0", "1", "1"},
                                       {"60-79岁", "1", "0", "1"},
                                       {"80岁及以上", "0", "1", "1"},
                                       {"出生日期无法识别", "1", "0", "1"},
                                       {"合计", "3", "5", "8"}});
        // B-1 has moved out, so 农业户口 counts A-2 alone.
        QTest::newRow("户别") << "hubie"
                              << rows({{"非农业户口", "1"}, {"农业户口", "1"}, {"农转非户口", "1"}, {"合计", "3"}});
    }

    void figuresCountTheStillRegistered() {
        QFETCH(QString, pageName);
        QFETCH(Rows, expected);
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);
        QCOMPARE(gridRows(page(statistics, pageName)), expected);
        QVERIFY(fixture->messages().isEmpty());
    }

    void movesOfTheChosenYearByMonth() {
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);
        QCOMPARE(text(statistics, QStringLiteral("Combo1")), QStringLiteral("2026"));
        // Columns: 迁入人口, 迁入户, 迁出人口, 迁出户, 登记户.
        const auto month = [](int m, const QStringList& counts) {
            return QStringList{QStringLiteral("%1月").arg(m)} + counts;
        };
        Rows expected;
        // All twelve months are listed even when nothing happened in them, so month m always
        // stands in row m - 1.
        for (int m = 1; m <= 12; ++m) {
            expected << month(m, {"0", "0", "0", "0", "0"});
        }
        // The arrival is P7, who moved out later: an arrival stays counted in its month. The
        // registration is that of A-1.
        expected[0] = month(1, {"1", "0", "0", "0", "1"});
        // P2 and household A-2 arrive and B-1 leaves. The two registrations are those of A-2 and
        // B-1, the second counted although the household is gone.
        expected[2] = month(3, {"1", "1", "0", "1", "2"});
        expected[5] = month(6, {"0", "0", "1", "0", "0"});
        expected << QStringList{"合计", "2", "1", "1", "1", "3"};
        // Stems from the "bad" of P6 and the slashes in the date of A-3. Empty dates are not
        // counted here, or the numbers would be far higher.
        expected << QStringList{"日期无法识别（不分年份）", "1", "0", "0", "0", "1"};
        QWidget* moves = page(statistics, QStringLiteral("qianyi"));
        QCOMPARE(gridRows(moves), expected);

        QVERIFY(choose(statistics, QStringLiteral("Combo1"), QStringLiteral("2025")));
        const Rows of2025 = gridRows(moves);
        // The arrival of P8 on 2025-7-1, which was missing from the table for 2026.
        QCOMPARE(of2025[6], month(7, {"1", "0", "0", "0", "0"}));
        QCOMPARE(of2025[12], (QStringList{"合计", "1", "0", "0", "0", "0"}));
        // A date that cannot be read belongs to no year, so this row stays the same when the year
        // changes.
        QCOMPARE(of2025[13], expected[13]);
    }

    void totalsAgreeWithTheLists() {
        // The lists are read first, because the open statistics screen locks the menus they are
        // reached through.
        const int persons = registeredInList(QStringLiteral("allp"), QStringLiteral("frmplist"));
        const int households = registeredInList(QStringLiteral("allh"), QStringLiteral("frmhlist"));
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);
        for (const QString name : {"xingbie", "minzu", "wenhua", "hunyin", "nianling"}) {
            // The last cell of the last row is the grand total in each layout; for the ages that
            // is the column adding men and women.
            QCOMPARE(gridRows(page(statistics, name)).last().last(), QString::number(persons));
        }
        QCOMPARE(gridRows(page(statistics, QStringLiteral("hubie"))).last().last(), QString::number(households));
    }

    void agesCompleteOnTheBirthday_data() {
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");  // -1: cannot be read
        QTest::newRow("day before the birthday") << "20000615" << QDate(2026, 6, 14) << 25;
        QTest::newRow("on the birthday") << "20000615" << QDate(2026, 6, 15) << 26;
        // Seven digits: 200006 and then day 1.
        QTest::newRow("one-digit day") << "2000061" << QDate(2026, 6, 1) << 26;
        QTest::newRow("29 Feb, 28 Feb of a common year") << "20200229" << QDate(2027, 2, 28) << 6;
        QTest::newRow("29 Feb, 1 Mar of a common year") << "20200229" << QDate(2027, 3, 1) << 7;
        QTest::newRow("29 Feb, 29 Feb of a leap year") << "20200229" << QDate(2028, 2, 29) << 8;
        QTest::newRow("born today") << "2026061" << QDate(2026, 6, 1) << 0;
        // A birth in the future has no age, not a negative one, and is treated like an unreadable
        // date.
        QTest::newRow("born after today") << "2026062" << QDate(2026, 6, 1) << -1;
        // The digits have the right form, but 2021 has no such day, so checking the pattern alone
        // is not enough.
        QTest::newRow("29 Feb of a common year") << "20210229" << QDate(2026, 6, 1) << -1;
        QTest::newRow("month 13") << "2000131" << QDate(2026, 6, 1) << -1;
        QTest::newRow("a digit too many") << "200006151" << QDate(2026, 6, 15) << -1;
        QTest::newRow("written with dashes") << "2000-6-1" << QDate(2026, 6, 1) << -1;
        // In a regular expression a plain $ also matches before a final line break, so these two
        // rows call for a match of the entire text.
        QTest::newRow("trailing line break") << "1980011\n" << QDate(2026, 6, 1) << -1;
        QTest::newRow("two-digit day and a line break") << "19800115\n" << QDate(2026, 6, 1) << -1;
        QTest::newRow("leading blank") << " 1980011" << QDate(2026, 6, 1) << -1;
        QTest::newRow("full-width digits") << "１９８００１１" << QDate(2026, 6, 1) << -1;
        QTest::newRow("empty") << "" << QDate(2026, 6, 1) << -1;
    }

    void agesCompleteOnTheBirthday() {
        QFETCH(QString, birthDate);
        QFETCH(QDate, today);
        QFETCH(int, age);
        // An empty result becomes -1, which no real age can equal; 0 is a valid age, that of a
        // person born today.
        QCOMPARE(statistics::ageOn(birthDate, today).value_or(-1), age);
    }

    // A register of generated dates: each counts where its whole text puts it, a text with anything
    // around or in place of its digits as unreadable.
    void generatedDatesCountAsTheirWholeTextReads() {
        // The old fixture goes first, since the assignment alone would build the new one while the
        // old one still exists. The fresh register also keeps the residents from init out of the
        // counts.
        fixture.reset();
        fixture = std::make_unique<RegisterFixture>();
        fixture->setNow(kToday);
        store::HouseholdRecord home = household(QStringLiteral("G-1"), QStringLiteral("户主"));
        // A readable date, so the household adds nothing to the row of unreadable dates checked at
        // the end.
        home.registrationDate = QStringLiteral("2026-6-1");
        fixture->seedHousehold(home);
        const QList<DatedPerson> persons = generatedPersons(kToday.date());
        // One row for each group and one more for unreadable dates; the columns are men, women and
        // both, in the order of the grid.
        QList<QList<int>> ages(statistics::kAgeGroups.size() + 1, QList<int>(3, 0));  // the last: unreadable
        QList<int> moveIns(12, 0);
        int unreadableMoveIns = 0;
        int men = 0;
        for (qsizetype i = 0; i < persons.size(); ++i) {
            const DatedPerson& d = persons[i];
            store::PersonRecord p = person(QStringLiteral("G%1").arg(i), QStringLiteral("甲%1").arg(i),
                                           QStringLiteral("G-1"), QStringLiteral("子女"));
            p.birthDate = d.birthDate;
            p.sex = d.sex;
            p.moveInDate = d.moveInDate;
            fixture->seedPerson(p);
            // A group of -1 cannot be an index, so it is sent to the extra last row.
            QList<int>& ageRow = ages[d.ageGroup < 0 ? statistics::kAgeGroups.size() : d.ageGroup];
            ageRow[d.sex == QStringLiteral("男") ? 0 : 1] += 1;
            ageRow[2] += 1;
            men += d.sex == QStringLiteral("男") ? 1 : 0;
            if (d.moveMonth > 0) {
                moveIns[d.moveMonth - 1] += 1;
            }
            unreadableMoveIns += d.moveMonth < 0 ? 1 : 0;
        }
        fixture->login();
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);

        Rows expectedAges;
        // Runs one step past the groups on purpose, to take in the row of unreadable birth dates.
        for (qsizetype group = 0; group <= statistics::kAgeGroups.size(); ++group) {
            QStringList row{group < statistics::kAgeGroups.size() ? statistics::kAgeGroups[group]
                                                                  : QStringLiteral("出生日期无法识别")};
            for (const int count : ages[group]) {
                row << QString::number(count);
            }
            expectedAges << row;
        }
        expectedAges << QStringList{QStringLiteral("合计"), QString::number(men), QString::number(persons.size() - men),
                                    QString::number(persons.size())};
        QCOMPARE(gridRows(page(statistics, QStringLiteral("nianling"))), expectedAges);

        const Rows moves = gridRows(page(statistics, QStringLiteral("qianyi")));
        for (int month = 1; month <= 12; ++month) {
            // Column 0 holds the month's name, column 1 the persons who moved in. The screen opens
            // with 2026 chosen, the year moveMonth was worked out for.
            QCOMPARE(moves[month - 1][1], QString::number(moveIns[month - 1]));
        }
        // Rows 0 to 11 are the months and row 12 is the total, so the unreadable dates follow in
        // row 13.
        QCOMPARE(moves[13],
                 (QStringList{QStringLiteral("日期无法识别（不分年份）"), QString::number(unreadableMoveIns),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        QVERIFY(fixture->messages().isEmpty());
    }

    void ageGroupsStartAtTheirFirstYear() {
        // The first and last age of each group, where a wrong comparison would show; the last
        // group is open at the top and is tried with 120.
        const QList<std::pair<int, int>> cases = {{0, 0},  {6, 0},  {7, 1},  {17, 1}, {18, 2}, {34, 2},
                                                  {35, 3}, {59, 3}, {60, 4}, {79, 4}, {80, 5}, {120, 5}};
        for (const auto& [age, group] : cases) {
            QCOMPARE(statistics::ageGroupOf(age), group);
        }
    }

    void entryLocksTheMenusForEveryUserAndCloseRestoresThem_data() {
        QTest::addColumn<QString>("user");
        QTest::newRow("admin") << "admin";
        QTest::newRow("clerk") << "clerk";
    }

    void entryLocksTheMenusForEveryUserAndCloseRestoresThem() {
        QFETCH(QString, user);
        // Built anew because the clerk has to be in the register before login, while init has
        // already logged in.
        fixture.reset();
        fixture = std::make_unique<RegisterFixture>();
        fixture->seedUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        fixture->login(user);
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);
        QCOMPARE(statistics->windowTitle(), QStringLiteral("人口统计"));
        QCOMPARE(statusText(), QStringLiteral("人口统计"));
        // These are actions of the main window. Some share names such as Command1 with the buttons
        // of the statistics form, which are reached through the form instead.
        for (const QString name : {"guanli", "chaxun", "tongji", "xitong", "bdb", "Command1", "Command4"}) {
            QVERIFY2(!actionEnabled(name), qPrintable(name));
        }
        QVERIFY(actionEnabled(QStringLiteral("Command5")));
        QVERIFY(click(statistics, QStringLiteral("Command1")));
        settle();
        QVERIFY(screen(QStringLiteral("frmtongji")) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("tongji")));
        // Closing gives back the state that fits the user: the clerk does not gain the 系统 menu
        // that was closed to him before.
        QCOMPARE(actionEnabled(QStringLiteral("xitong")), user == QStringLiteral("admin"));
    }

    void unreadableRegisterWarnsAndShowsNothingCounted() {
        // Lost after login but before the form reads it, so the failure meets the form while it is
        // opening.
        fixture->loseRegister();
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The message names the register: the file, or the server's database.
        QVERIFY(fixture->lastMessage().text.contains(RegisterFixture::onServer() ? fixture->database()
                                                                                 : store::registerPath()));
        // The rows for 男 and 女 are there even with no persons; the form still opens, and below it
        // can still be closed.
        QCOMPARE(gridRows(page(statistics, QStringLiteral("xingbie"))),
                 rows({{"男", "0"}, {"女", "0"}, {"合计", "0"}}));
        QVERIFY(click(statistics, QStringLiteral("Command1")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }

    void csvHoldsTheShownTableWithAByteOrderMark() {
        QWidget* statistics = openStatistics();
        // Named without an ending on purpose: the export has to add .csv, and both the file and
        // the log entry must show the full name.
        const QString path = exported(QStringLiteral("性别"));
        fixture->answerSaveFile(path);
        QVERIFY(click(statistics, QStringLiteral("Command2")));
        QCOMPARE(fixture->saveRequests().last().initialPath, QStringLiteral("人口统计-性别.csv"));
        QFile file(path + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF性别,数量\r\n男,3\r\n女,5\r\n合计,8\r\n"));
        QVERIFY(fixture->messages().isEmpty());
        const QStringList logged = fixture->rows(store::RegisterTable::OperatorLog).last();
        // Field 5 of the log row holds the kind of operation and field 8 its details.
        QCOMPARE(logged[5], QStringLiteral("导出"));
        QCOMPARE(logged[8], QStringLiteral("人口统计-性别；文件：%1.csv").arg(path));
    }

    // A value typed into the register reaches a spreadsheet as text; the counts stay plain numbers.
    void csvKeepsFormulaLookingValuesTexts() {
        store::PersonRecord p =
            person(QStringLiteral("P10"), QStringLiteral("P10"), QStringLiteral("A-1"), QStringLiteral("子女"));
        // A value outside the two usual ones gets its own row after them. In the file it starts
        // with an apostrophe and stands in quotes, while its count stays a bare 1; the total rises
        // from 8 to 9.
        p.sex = QStringLiteral("=1+2");
        fixture->seedPerson(p);
        QWidget* statistics = openStatistics();
        const QString path = exported(QStringLiteral("性别.csv"));
        fixture->answerSaveFile(path);
        QVERIFY(click(statistics, QStringLiteral("Command2")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF性别,数量\r\n男,3\r\n女,5\r\n\"'=1+2\",1\r\n合计,9\r\n"));
    }

    void csvQuotesFieldsAndReplacesAFileWhole() {
        const QString path = exported(QStringLiteral("table.csv"));
        QFile old(path);
        // The old text is longer than the new table, so writing over it without truncating would
        // leave a tail that the comparison finds.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("a much longer file that was there before\n") > 0);
        old.close();
        const tableexport::Table table{QStringLiteral("t"),
                                       {QStringLiteral("名称"), QStringLiteral("数量")},
                                       {{QStringLiteral("甲,乙"), 2}, {QStringLiteral("说\"好\""), 3}}};
        QVERIFY(tableexport::writeCsv(path, table));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("\xEF\xBB\xBF名称,数量\r\n\"甲,乙\",2\r\n\"说\"\"好\"\"\",3\r\n"));
        // The wildcard would also find a temporary file left beside the target.
        QCOMPARE(QDir(fixture->programDirectory()).entryList({QStringLiteral("table.csv*")}, QDir::Files),
                 QStringList{QStringLiteral("table.csv")});
    }

    void exportToAFolderThatDoesNotExistWarnsAndLeavesNothing() {
        QWidget* statistics = openStatistics();
        // The folder in this path is never created, so the write must fail; the warning has to
        // name the full path.
        const QString path = exported(QStringLiteral("无此文件夹/性别.csv"));
        fixture->answerSaveFile(path);
        QVERIFY(click(statistics, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("无法写入文件：%1").arg(path));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(!QFile::exists(path));
    }

    void workbookHoldsEveryTableOnItsOwnSheet() {
        QWidget* statistics = openStatistics();
        const QString path = exported(QStringLiteral("人口统计.xlsx"));
        fixture->answerSaveFile(path);
        QVERIFY(click(statistics, QStringLiteral("Command3")));
        // An xlsx file is a zip archive of XML parts, so its contents can be checked without a
        // spreadsheet program.
        const QMap<QString, QByteArray> entries = zipEntries(path);
        QVERIFY(entries.contains(QStringLiteral("xl/workbook.xml")));
        const QString workbook = QString::fromUtf8(entries.value(QStringLiteral("xl/workbook.xml")));
        for (const QString sheet : {"性别", "民族", "文化程度", "婚姻状况", "年龄", "户别", "迁入迁出"}) {
            QVERIFY2(workbook.contains(QStringLiteral("name=\"%1\"").arg(sheet)), qPrintable(sheet));
        }
        const QString strings = QString::fromUtf8(entries.value(QStringLiteral("xl/sharedStrings.xml")));
        // Texts are kept in a shared table and the cells refer to them by index, so a label is
        // looked for there and not in a sheet.
        QVERIFY(strings.contains(QStringLiteral("出生日期无法识别")));
        // The counts are numbers in the sheet, not texts: 男 3, 女 5, 合计 8 on the first one.
        const QByteArray sexSheet = entries.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        // Row 1 holds the headings, so the counts start at B2. A cell that held text would carry a
        // type attribute and would not match.
        for (const char* cell : {"<c r=\"B2\"><v>3</v></c>", "<c r=\"B3\"><v>5</v></c>", "<c r=\"B4\"><v>8</v></c>"}) {
            QVERIFY2(sexSheet.contains(cell), cell);
        }
    }

    void pdfPutsChartAndTableOnOnePage() {
        QWidget* statistics = openStatistics();
        // The suggested file name below follows the page shown here.
        showTab(statistics, QStringLiteral("nianling"));
        const QString path = exported(QStringLiteral("年龄.pdf"));
        fixture->answerSaveFile(path);
        QVERIFY(click(statistics, QStringLiteral("Command4")));
        QCOMPARE(fixture->saveRequests().last().initialPath, QStringLiteral("人口统计-年龄.pdf"));
        QCOMPARE(pdfPages(path), 1);
        QVERIFY(fixture->messages().isEmpty());
    }

    void chartPictureHasTwiceTheScreensPixels() {
        QWidget* statistics = openStatistics();
        showTab(statistics, QStringLiteral("qianyi"));
        const QString path = exported(QStringLiteral("迁入迁出.png"));
        fixture->answerSaveFile(path);
        QVERIFY(click(statistics, QStringLiteral("Command5")));
        const QImage picture(path);
        // Measured while its tab is shown, so the view has its real layout size; the saved picture
        // must be twice as wide and twice as high.
        const QSize shown =
            control<QChartView>(page(statistics, QStringLiteral("qianyi")), QStringLiteral("Chart1"))->size();
        QCOMPARE(picture.size(), shown * 2);
    }

    void printGoesThroughThePrinterDialog() {
        QWidget* statistics = openStatistics();
        const QString paper = exported(QStringLiteral("printed.pdf"));
        fixture->printToPdf(paper);
        // A cancelled dialog must leave no output; only after the second click, with the dialog
        // accepted, may the file appear.
        fixture->answerPrintDialog(false);
        QVERIFY(click(statistics, QStringLiteral("Command6")));
        QVERIFY(!QFile::exists(paper));
        fixture->answerPrintDialog(true);
        QVERIFY(click(statistics, QStringLiteral("Command6")));
        // Proves that the first click did reach the dialog, since a missing file alone would also
        // fit a button that does nothing.
        QCOMPARE(fixture->printDialogs(), 2);
        QCOMPARE(pdfPages(paper), 1);
    }

    void withoutAPrinterTheFigureIsOfferedAsPdf() {
        QWidget* statistics = openStatistics();
        // Set before the click, which then leads to a message and a save dialog in place of the
        // printer dialog.
        fixture->setPrinterState(PrinterState::NoPrinter);
        const QString path = exported(QStringLiteral("instead.pdf"));
        fixture->answerSaveFile(path);
        QVERIFY(click(statistics, QStringLiteral("Command6")));
        // The first message is checked because it has to come before the offer to save.
        QCOMPARE(fixture->messages().first().text, QStringLiteral("没有安装打印机。\n可以将统计导出为 PDF 文件。"));
        QCOMPARE(fixture->messages().first().title, QStringLiteral("提示"));
        QCOMPARE(fixture->printDialogs(), 0);
        QCOMPARE(pdfPages(path), 1);
    }
};

HUJI_TEST_MAIN(StatisticsTest)
#include "tst_statistics.moc"
