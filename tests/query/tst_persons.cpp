/*
 * Drives the screens that look a person up by number and correct the record, then checks controls,
 * messages and stored rows. Each test starts from a fresh register with a prepared scene, opens a
 * screen, types into named controls, clicks a button and compares the outcome. The look-up screen
 * frmcxp hands over to frmpeoplexg, which is editable for a registered person and read-only for
 * one who moved out. Corrections go through name, number, education and marital status checks
 * before the 人口表 row is updated. Snapshots for comparison have to be taken before the click that
 * may write.
 */
#include <QComboBox>
#include <QLineEdit>

#include "query/install.h"
#include "queryscenes.h"
#include "shell/characterlimit.h"
#include "store/connection.h"
#include "store/persons.h"
#include "support/faults.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;
using store::RegisterTable;

namespace {
// This person, 赵六, has a 人迁出表 row but keeps the 人口表 row too, so a look-up still finds the number
// and nobody else may take it.
const QString kMovedOutAloneId = QStringLiteral("110102199901015555");
// Serves as a number that is already taken: giving it to the member must be refused.
const QString kNeighbourHeadId = QStringLiteral("110102197001014444");
// The six editable boxes of a registered person and the displays that stand in their place when moved out.
const char* const kEditors[] = {"Text9", "Text1", "Combo1", "Combo2", "Text5", "Text6"};
// Same order as kEditors: Label38 stands for the name in Text9, Label39 for the number in Text1,
// Label41 for Combo1 and Label42 for Combo2. Keep the two lists in step when a box is added.
const char* const kDisplays[] = {"Label38", "Label39", "Label41", "Label42", "Label40", "Label43"};
// These labels go with the editable layout: they are shown for a registered person and hidden for
// one who moved out.
const char* const kMarks[] = {"Label6", "Label28", "Label33", "Label35"};
}  // namespace

// Looking a person up by identity card number and correcting the six values that may change.
class PersonTest : public QObject {
    Q_OBJECT

  private:
    // Holds the register and the recorded messages and questions of one test. Because it is
    // rebuilt each time, message counts start at zero and rows written by one test do not reach
    // the next.
    std::unique_ptr<RegisterFixture> fixture;

    // Goes through the menu entry rxinxi and yields the look-up screen frmcxp, the starting point
    // for looking somebody up by hand.
    static QWidget* openVerification() { return openScreen(QStringLiteral("rxinxi"), QStringLiteral("frmcxp")); }

    // Gives the 人口表 row of this number as a map from column name to text, so a test can compare
    // the whole row or pick a single column.
    QMap<QString, QString> personRow(const QString& idNumber) const {
        return onlyRow(*fixture, RegisterTable::Persons, QStringLiteral("身份证号"), idNumber);
    }

  private Q_SLOTS:
    // Runs once for the whole class, whereas init runs before each test and before each data row.
    void initTestCase() { query::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        enterScene(*fixture);
    }
    // Qt calls this even after a failed check. Releasing the fixture here matters because the
    // assignment in init builds the new one before it destroys the old, so two would otherwise
    // exist side by side for a moment.
    void cleanup() { fixture.reset(); }

    // Nothing is typed here: the screen is opened, its wording and first focus are compared, and
    // it is closed again.
    void verificationScreenOpensEmptyAndCancelsToIdle() {
        QWidget* w = openVerification();
        QVERIFY(w != nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("查询人口"));
        QCOMPARE(text(w, QStringLiteral("Label3")), QStringLiteral("查询修改人口验证"));
        QCOMPARE(text(w, QStringLiteral("Label4")), QStringLiteral("·输入正确身份证号才能进入相应人口信息页面"));
        QCOMPARE(text(w, QStringLiteral("Label1")), QStringLiteral("请输入身份证号："));
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text1"))), 22);
        QCOMPARE(focusedControl(w), QStringLiteral("Text1"));
        // The record screen is checked with this same text, although the title of this window is
        // 查询人口.
        expectMenusLocked(QStringLiteral("查询修改人信息"));
        expectClosesToIdle(w, QStringLiteral("frmcxp"));
        // Asked after closing, so it covers both opening and cancelling: neither may raise a
        // message.
        QVERIFY(fixture->messages().isEmpty());
    }

    // Each row gives the typed text with the message and title it must raise. Just the empty box
    // gets the 警告 title; text that matches nobody gets the not-found message.
    void refusedNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << ""
                               << "请输入要查询人员的身份证号"
                               << "警告";
        QTest::newRow("unknown") << "999"
                                 << "无此身份证号，请重新输入"
                                 << "户籍管理系统";
        // Two blanks are not treated as an empty box. They pass the empty check and then fail as
        // an unknown number, so emptiness is judged on the text as typed, before trimming.
        QTest::newRow("blanks only") << "  "
                                     << "无此身份证号，请重新输入"
                                     << "户籍管理系统";
        QTest::newRow("only in 人迁出表") << "510101197707077777"
                                          << "无此身份证号，请重新输入"
                                          << "户籍管理系统";
    }

    // Refuses one number, then uses the same open screen for a successful look-up, to show that a
    // refusal leaves nothing behind that would spoil the next query.
    void refusedNumbers() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // A member of a household that moved out as a whole: the 人迁出表 row stays, the 人口表 row is gone.
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-1"), QStringLiteral("成都"), QStringLiteral("周九"),
                                     QStringLiteral("510101197707077777"), QStringLiteral("qc-5")});
        QWidget* w = openVerification();
        QVERIFY(type(w, QStringLiteral("Text1"), typed));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, message, title);
        // A refusal empties the box and returns the focus to it, so the next number can be typed
        // straight away.
        QCOMPARE(text(w, QStringLiteral("Text1")), QString());
        QCOMPARE(focusedControl(w), QStringLiteral("Text1"));
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) == nullptr);
        expectMenusLocked(QStringLiteral("查询修改人信息"));
        // The next query for a registered person shows the normal layout.
        QVERIFY(type(w, QStringLiteral("Text1"), kMemberId));
        // A successful look-up closes frmcxp, so w must not be used after this click; the record
        // is fetched by its own name instead.
        QVERIFY(click(w, QStringLiteral("Command2")));
        QWidget* record = screen(QStringLiteral("frmpeoplexg"));
        QVERIFY(record != nullptr);
        // Option1 stands for registered and Option2 for moved out, so this and a usable Command2
        // show that the editable layout came up.
        QVERIFY(selected(record, "Option1"));
        QVERIFY(usable(record, "Command2"));
    }

    // Checks the complete editable layout: values, list entries, length limits, and which controls
    // are shown and usable.
    void registeredPersonIsShownForCorrection() {
        // One blank in front and two behind must be trimmed before the search, or the number would
        // not be found.
        QWidget* w = openPersonRecord(QStringLiteral(" ") + kMemberId + QStringLiteral("  "));
        QVERIFY(w != nullptr);
        QVERIFY(screen(QStringLiteral("frmcxp")) == nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("查询修改人信息"));
        // The maximized state belongs to the widget around the screen, hence the step to the
        // parent.
        QVERIFY(w->parentWidget()->isMaximized());
        // The birth date appears in three labels: year 1980, month 05 with its zero, and day 5
        // without one. Label26 and Label37 hold the date and destination of a move-out, so they
        // stay empty for a registered person.
        const QList<std::pair<const char*, QString>> values = {{"Label2", QStringLiteral("ab-1")},
                                                               {"Text9", QStringLiteral("王小明")},
                                                               {"Label3", QStringLiteral("子")},
                                                               {"Text1", kMemberId},
                                                               {"Label4", QStringLiteral("男")},
                                                               {"Label8", QStringLiteral("汉族")},
                                                               {"Label29", QStringLiteral("河北")},
                                                               {"Label30", QStringLiteral("1980")},
                                                               {"Label31", QStringLiteral("05")},
                                                               {"Label36", QStringLiteral("5")},
                                                               {"Label34", QStringLiteral("北京")},
                                                               {"Combo1", QStringLiteral("本科")},
                                                               {"Combo2", QStringLiteral("已婚")},
                                                               {"Text5", QString()},
                                                               {"Text6", QString()},
                                                               {"Label23", QString()},
                                                               {"Label32", QString()},
                                                               {"Label26", QString()},
                                                               {"Label37", QString()}};
        for (const auto& [name, value] : values) {
            QCOMPARE(text(w, QLatin1String(name)), value);
        }
        // Collects the entries in list order, so the comparisons below also fix their sequence.
        // The checks stay outside the lambda because QCOMPARE contains a plain return, which does
        // not fit a function returning a list.
        auto items = [&](const char* name) {
            auto* combo = control<QComboBox>(w, QLatin1String(name));
            QStringList list;
            for (int i = 0; i < combo->count(); ++i) {
                list << combo->itemText(i);
            }
            return list;
        };
        QCOMPARE(items("Combo1"),
                 (QStringList{QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中"),
                              QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("其他")}));
        QCOMPARE(items("Combo2"), (QStringList{QStringLiteral("未婚"), QStringLiteral("已婚")}));
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text9"))), 20);
        // The number box takes as many characters as the box of the look-up screen, 22.
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text1"))), 22);
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text5"))), 20);
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text6"))), 100);
        // The control's name doubles as the failure text, since the line alone would not tell
        // which pass of the loop failed.
        for (const char* name : kEditors) {
            QVERIFY2(shown(w, name) && usable(w, name), name);
        }
        for (const char* name : kDisplays) {
            QVERIFY2(!shown(w, name), name);
        }
        for (const char* name : kMarks) {
            QVERIFY2(shown(w, name), name);
        }
        // The option that does not apply is disabled as well as unselected, so the standing cannot
        // be switched on this screen.
        QVERIFY(selected(w, "Option1") && usable(w, "Option1"));
        QVERIFY(!selected(w, "Option2") && !usable(w, "Option2"));
        // Frame5 goes with the move-out details and becomes usable when the person has moved out.
        QVERIFY(!usable(w, "Frame5"));
        QVERIFY(usable(w, "Command2") && usable(w, "Command3"));
        expectMenusLocked(QStringLiteral("查询修改人信息"));
        expectClosesToIdle(w, QStringLiteral("frmpeoplexg"));
    }

    // The mirror image of the registered layout: the boxes and marks give way to the displays, and
    // the person can be read but not changed.
    void personWhoMovedOutAloneIsShownReadOnly() {
        QWidget* w = openPersonRecord(kMovedOutAloneId);
        QVERIFY(w != nullptr);
        // Being hidden is not enough here; the boxes must be disabled too.
        for (const char* name : kEditors) {
            QVERIFY2(!shown(w, name) && !usable(w, name), name);
        }
        for (const char* name : kDisplays) {
            QVERIFY2(shown(w, name) && usable(w, name), name);
        }
        for (const char* name : kMarks) {
            QVERIFY2(!shown(w, name), name);
        }
        QCOMPARE(text(w, QStringLiteral("Label38")), QStringLiteral("赵六"));
        QCOMPARE(text(w, QStringLiteral("Label39")), kMovedOutAloneId);
        QCOMPARE(text(w, QStringLiteral("Label41")), QStringLiteral("本科"));
        QCOMPARE(text(w, QStringLiteral("Label42")), QStringLiteral("已婚"));
        QVERIFY(selected(w, "Option2") && usable(w, "Option2"));
        QVERIFY(!selected(w, "Option1") && !usable(w, "Option1"));
        for (const char* name : {"Frame5", "Label27", "Label26", "Label25", "Label37"}) {
            QVERIFY2(usable(w, name), name);
        }
        // Date and destination come from the person's 人迁出表 row, not from 人口表.
        QCOMPARE(text(w, QStringLiteral("Label26")), QStringLiteral("2026-10-1"));
        QCOMPARE(text(w, QStringLiteral("Label37")), QStringLiteral("深圳"));
        // Command2 saves and Command3 resets; with nothing to edit, both are off.
        QVERIFY(!usable(w, "Command2") && !usable(w, "Command3"));
        expectClosesToIdle(w, QStringLiteral("frmpeoplexg"));
    }

    // The mark on the person's own 人口表 row settles the standing. An old 人迁出表 row with the same
    // number must neither lock the record nor show its date.
    void ownRowDecidesWhetherAPersonHasMovedOut() {
        // Moved out with the household once, registered again since: the old 人迁出表 row stays behind.
        fixture->seedMovedOutPerson({QStringLiteral("2020-1-1"), QStringLiteral("武汉"), QStringLiteral("王小明"),
                                     kMemberId, QStringLiteral("old-1")});
        store::Connection db = store::OpenDatabase();
        // Removing and inserting under the same number gives a new 人口表 row without a move-out
        // mark, while the 人迁出表 row from 2020 stays as it was.
        store::persons::remove(db, kMemberId);
        store::persons::insert(
            db, person(kMemberId, QStringLiteral("王小明"), QStringLiteral("ab-1"), QStringLiteral("子")));
        QWidget* w = openPersonRecord(kMemberId);
        QVERIFY(w != nullptr);
        QVERIFY(selected(w, "Option1"));
        QVERIFY(shown(w, "Text9"));
        // The old row holds 2020-1-1, so an empty label proves that it was not read for this
        // person.
        QCOMPARE(text(w, QStringLiteral("Label26")), QString());
        // The record must also accept a correction, not just look editable.
        QVERIFY(type(w, QStringLiteral("Text5"), QStringLiteral("教师")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, QStringLiteral("人口信息修改成功"), QStringLiteral("提示"));
        QCOMPARE(personRow(kMemberId).value(QStringLiteral("职业")), QStringLiteral("教师"));
    }

    // The scene already holds a move-out to 深圳 on 2026-10-1. The second row is later both in date
    // and in order of seeding, and its values must replace the first ones on the screen.
    void latestMoveOutIsShown() {
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-20"), QStringLiteral("杭州"), QStringLiteral("赵六"),
                                     kMovedOutAloneId, QStringLiteral("cd-3")});
        QWidget* w = openPersonRecord(kMovedOutAloneId);
        QCOMPARE(text(w, QStringLiteral("Label26")), QStringLiteral("2026-12-20"));
        QCOMPARE(text(w, QStringLiteral("Label37")), QStringLiteral("杭州"));
    }

    // The stored text has no separators and a day of one or two characters, so its length is 7 or
    // 8.
    void birthDateIsSplitIntoYearMonthAndDay_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("one-character day") << "1980055" << QStringList{"1980", "05", "5"};
        QTest::newRow("two-character day") << "19991231" << QStringList{"1999", "12", "31"};
    }

    // Year and month have fixed widths and the day is what remains: 1980055 gives 1980, 05 and 5,
    // while 19991231 gives 1999, 12 and 31.
    void birthDateIsSplitIntoYearMonthAndDay() {
        QFETCH(QString, stored);
        QFETCH(QStringList, parts);
        store::PersonRecord p =
            person(QStringLiteral("bd-1"), QStringLiteral("陈一"), QStringLiteral("ab-1"), QStringLiteral("女儿"));
        // Has to be set before seeding, since the screen shows what the register holds.
        p.birthDate = stored;
        fixture->seedPerson(p);
        QWidget* w = openPersonRecord(QStringLiteral("bd-1"));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{text(w, QStringLiteral("Label30")), text(w, QStringLiteral("Label31")),
                              text(w, QStringLiteral("Label36"))}),
                 parts);
    }

    // The rows cover the checks on name, number, education and marital status. Rows with several
    // bad values show which check comes first, because one message is expected per click.
    void refusedCorrections_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<QString>("education");
        QTest::addColumn<QString>("marital");
        QTest::addColumn<QString>("message");
        // Name and number refusals move the focus to the box at fault. For the two lists it stays
        // on the clicked button, Command2.
        QTest::addColumn<QString>("focus");
        // What Text1 holds afterwards: a refused number is cleared, while a refusal for another
        // reason leaves the number alone.
        QTest::addColumn<QString>("idAfter");
        const QString name = QStringLiteral("王小明");
        const QString id = kMemberId;
        // All four values are empty, yet the message is about the name, so the name is checked
        // before the others.
        QTest::newRow("name empty") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "姓名不能为空"
                                    << "Text9"
                                    << "";
        // Two people in one household may not share a name. The head 王五 belongs to the member's
        // household, so the member cannot take that name.
        QTest::newRow("head's name") << "王五" << id << "本科"
                                     << "已婚"
                                     << "此户中已有此人，不能修改为重名人员"
                                     << "Text9" << id;
        // Blanks are trimmed before names are compared, so padding does not get a duplicate
        // through. The box itself keeps the text as typed.
        QTest::newRow("head's name with blanks") << " 王五 " << id << "本科"
                                                 << "已婚"
                                                 << "此户中已有此人，不能修改为重名人员"
                                                 << "Text9" << id;
        // The added blank makes the text differ from the shown name, so it counts as a change.
        // Trimmed, it equals a name already in the household, the person's own, and is refused.
        QTest::newRow("own name with a blank") << name + " " << id << "本科"
                                               << "已婚"
                                               << "此户中已有此人，不能修改为重名人员"
                                               << "Text9" << id;
        QTest::newRow("number empty") << name << ""
                                      << "本科"
                                      << "已婚"
                                      << "请输入身份证号"
                                      << "Text1"
                                      << "";
        // Numbers must be unique across the whole register, unlike names, which must differ just
        // within a household.
        QTest::newRow("another household's number") << name << kNeighbourHeadId << "本科"
                                                    << "已婚"
                                                    << "此身份证号已存在，不能修改为重复的身份证号"
                                                    << "Text1"
                                                    << "";
        // Somebody who moved out alone still has a 人口表 row, so the number is not free.
        QTest::newRow("number of a person who moved out alone") << name << kMovedOutAloneId << "本科"
                                                                << "已婚"
                                                                << "此身份证号已存在，不能修改为重复的身份证号"
                                                                << "Text1"
                                                                << "";
        // The same effect as with the own name: one blank makes it a changed number, which then
        // matches the person's own row.
        QTest::newRow("own number with a blank") << name << id + " "
                                                 << "本科"
                                                 << "已婚"
                                                 << "此身份证号已存在，不能修改为重复的身份证号"
                                                 << "Text1"
                                                 << "";
        // An empty choice and an unlisted one get different messages, so they are separate cases.
        QTest::newRow("education empty") << name << id << ""
                                         << "已婚"
                                         << "请选择文化程度"
                                         << "Command2" << id;
        QTest::newRow("education not listed") << name << id << "博士"
                                              << "已婚"
                                              << "请从下拉列表中选择文化程度"
                                              << "Command2" << id;
        // 本 begins the entry 本科 but is not completed to it; the whole entry is needed. Marital
        // status is empty as well, and the message shows that education is checked first.
        QTest::newRow("education prefix") << name << id << "本"
                                          << ""
                                          << "请从下拉列表中选择文化程度"
                                          << "Command2" << id;
        // 高中 is listed and differs from the stored 本科, so the education check passes and the one
        // for marital status is reached.
        QTest::newRow("marital status empty") << name << id << "高中"
                                              << ""
                                              << "请选择婚姻状况"
                                              << "Command2" << id;
        QTest::newRow("marital status not listed") << name << id << "高中"
                                                   << "离异"
                                                   << "请从下拉列表中选择婚姻状况"
                                                   << "Command2" << id;
    }

    // Types one row's values into the member's record, saves, and checks that the refusal shows
    // the right message, keeps the record open and stores nothing.
    void refusedCorrections() {
        QFETCH(QString, name);
        QFETCH(QString, idNumber);
        QFETCH(QString, education);
        QFETCH(QString, marital);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, idAfter);
        // Taken before the record opens and compared at the end, so it covers the rows of all
        // persons.
        const auto before = fixture->rows(RegisterTable::Persons);
        QWidget* w = openPersonRecord(kMemberId);
        QVERIFY(type(w, QStringLiteral("Text9"), name));
        QVERIFY(type(w, QStringLiteral("Text1"), idNumber));
        QVERIFY(type(w, QStringLiteral("Combo1"), education));
        QVERIFY(type(w, QStringLiteral("Combo2"), marital));
        // Gives each case one acceptable change as well. It must not be stored when another value
        // is refused: a correction is saved whole or not at all.
        QVERIFY(type(w, QStringLiteral("Text5"), QStringLiteral("工程师")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, message, QStringLiteral("警告"));
        QCOMPARE(focusedControl(w), focus);
        QCOMPARE(text(w, QStringLiteral("Text1")), idAfter);
        // Typing replaces what a box held, and a refused name stays there for correction, blanks
        // included.
        QCOMPARE(text(w, QStringLiteral("Text9")), name);
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) != nullptr);
        QCOMPARE(fixture->rows(RegisterTable::Persons), before);
    }

    // Saves twice, first untouched and then after entering the same name and education again.
    // Neither click may raise a message or close the record, as equal values are no change.
    void unchangedRecordIsIgnoredSilently() {
        // Comparing bytes is stricter than comparing rows: it would also notice a write that left
        // the values equal.
        const QByteArray before = fixture->registerBytes();
        QWidget* w = openPersonRecord(kMemberId);
        QVERIFY(click(w, QStringLiteral("Command2")));
        QVERIFY(type(w, QStringLiteral("Text9"), QStringLiteral("王小明")));
        QVERIFY(choose(w, QStringLiteral("Combo1"), QStringLiteral("本科")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QVERIFY(fixture->messages().isEmpty());
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) != nullptr);
        QCOMPARE(fixture->registerBytes(), before);
    }

    // The two lists differ just where trimming applies; elsewhere the text must be stored exactly
    // as typed.
    void acceptedCorrections_data() {
        QTest::addColumn<QStringList>("typed");   // name, number, education, marital status, occupation, work unit
        QTest::addColumn<QStringList>("stored");  // the same six columns afterwards
        const QString id = kMemberId;
        QTest::newRow("occupation only") << QStringList{"王小明", id, "本科", "已婚", "教师", ""}
                                         << QStringList{"王小明", id, "本科", "已婚", "教师", ""};
        // The counterpart of the refused head's name: 赵大 exists, but in another household, so the
        // member may take it.
        QTest::newRow("name used only in another household")
            << QStringList{"赵大", id, "本科", "已婚", "", ""} << QStringList{"赵大", id, "本科", "已婚", "", ""};
        QTest::newRow("new number") << QStringList{"王小明", "110101200305056780", "本科", "已婚", "", ""}
                                    << QStringList{"王小明", "110101200305056780", "本科", "已婚", "", ""};
        // The outer blanks go from the four typed boxes. The number becomes NEW-1, so a number
        // need not have the form of an identity card number to be stored.
        QTest::newRow("blanks around") << QStringList{" 王明 ", " NEW-1 ", "大专", "未婚", " 司机 ", " 车队 "}
                                       << QStringList{"王明", "NEW-1", "大专", "未婚", "司机", "车队"};
        // Single and double quotes must arrive unchanged; they would break a statement pieced
        // together from raw text.
        QTest::newRow("quotes") << QStringList{"O'Neil \"小\"", id, "其他", "未婚", "a'b", "\"公司\"'"}
                                << QStringList{"O'Neil \"小\"", id, "其他", "未婚", "a'b", "\"公司\"'"};
    }

    // Saves all six values and checks the person's full row, the head's row and the 户口表 rows, so a
    // write that touches too much is noticed.
    void acceptedCorrections() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, stored);
        // boxes, columns, typed and stored share one index, so the order here must match the data
        // lists.
        const QStringList boxes = {QStringLiteral("Text9"),  QStringLiteral("Text1"), QStringLiteral("Combo1"),
                                   QStringLiteral("Combo2"), QStringLiteral("Text5"), QStringLiteral("Text6")};
        const QStringList columns = {QStringLiteral("姓名"),     QStringLiteral("身份证号"),
                                     QStringLiteral("文化程度"), QStringLiteral("婚姻状况"),
                                     QStringLiteral("职业"),     QStringLiteral("工作单位")};
        // Starts from the old row and replaces six columns, so the final comparison also proves
        // that the other columns kept their values.
        QMap<QString, QString> expected = personRow(kMemberId);
        const auto head = personRow(kHeadId);
        const auto households = fixture->rows(RegisterTable::Households);
        QWidget* w = openPersonRecord(kMemberId);
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY(type(w, boxes[i], typed[i]));
            expected[columns[i]] = stored[i];
        }
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, QStringLiteral("人口信息修改成功"), QStringLiteral("提示"));
        // A successful save closes the record, unlike a refused one, so w is not used again below.
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) == nullptr);
        expectMenusUnlocked(QStringLiteral("查询修改人信息"));
        // Looked up by the stored number, which is the new one where the number was corrected.
        QCOMPARE(personRow(stored[1]), expected);
        QCOMPARE(personRow(kHeadId), head);
        QCOMPARE(fixture->rows(RegisterTable::Households), households);
        // Applies to the rows new number and blanks around, where the key itself has changed.
        if (stored[1] != kMemberId) {
            // The old number is free again: a look-up no longer finds it.
            QVERIFY(rowsWhere(*fixture, RegisterTable::Persons, QStringLiteral("身份证号"), kMemberId).isEmpty());
            QWidget* v = openVerification();
            QVERIFY(type(v, QStringLiteral("Text1"), kMemberId));
            QVERIFY(click(v, QStringLiteral("Command2")));
            // The success message is already recorded, so the latest message is compared instead
            // of expecting a single one.
            QCOMPARE(fixture->lastMessage().text, QStringLiteral("无此身份证号，请重新输入"));
        }
    }

    // A doubtful number raises a question instead of a refusal. Going back stores nothing, and the
    // same number can still be saved afterwards.
    void aCorrectedNumberIsCheckedAgainstTheRecord() {
        // The record says born 5 May 1980, male; the number says 6 May.
        const QString typed = QStringLiteral("110101198005060015");
        const QMap<QString, QString> before = personRow(kMemberId);
        QWidget* w = openPersonRecord(kMemberId);
        QVERIFY(type(w, QStringLiteral("Text1"), typed));
        // Must be set before the click, because the question is asked while the click is being
        // handled.
        fixture->answerQuestion(false);
        QVERIFY(click(w, QStringLiteral("Command2")));
        QCOMPARE(fixture->questions().size(), 1);
        QCOMPARE(fixture->questions().last().text,
                 QStringLiteral(
                     "身份证号 %1 可能有误：\n号码中的出生日期（1980年5月6日）与所填的出生日期（1980年5月5日）不符")
                     .arg(typed));
        // The second button is the one that leads back to editing.
        QCOMPARE(fixture->questions().last().second, QStringLiteral("返回修改"));
        QVERIFY(fixture->messages().isEmpty());
        QCOMPARE(personRow(kMemberId), before);
        // The number stays in the box with the focus on it, which is why the next click can save
        // it without typing again.
        QCOMPARE(focusedControl(w), QStringLiteral("Text1"));

        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, QStringLiteral("人口信息修改成功"), QStringLiteral("提示"));
        QCOMPARE(personRow(typed).value(QStringLiteral("姓名")), before.value(QStringLiteral("姓名")));
    }

    // Characters 7 to 14 are 19800505 and agree with the record, the odd 17th digit means male,
    // and x is the right check character. A small x must be accepted.
    void aValidCorrectedNumberAsksNothing() {
        QWidget* w = openPersonRecord(kMemberId);
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("11010119800505001x")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QVERIFY(fixture->questions().isEmpty());
        expectOneMessage(*fixture, QStringLiteral("人口信息修改成功"), QStringLiteral("提示"));
    }

    // Reset must bring back the values from when the record opened, even after a refused save has
    // emptied the number box.
    void resetPutsTheShownValuesBack() {
        QWidget* w = openPersonRecord(kMemberId);
        const QStringList boxes = {QStringLiteral("Text9"),  QStringLiteral("Text1"), QStringLiteral("Combo1"),
                                   QStringLiteral("Combo2"), QStringLiteral("Text5"), QStringLiteral("Text6")};
        for (const QString& box : boxes) {
            QVERIFY(type(w, box, QStringLiteral("别的")));
        }
        // A taken number makes the save fail after the name check, which clears Text1. The box
        // then holds neither the old number nor the typed one.
        QVERIFY(type(w, QStringLiteral("Text1"), kNeighbourHeadId));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QCOMPARE(text(w, QStringLiteral("Text1")), QString());
        QVERIFY(click(w, QStringLiteral("Command3")));
        QCOMPARE(text(w, QStringLiteral("Text9")), QStringLiteral("王小明"));
        QCOMPARE(text(w, QStringLiteral("Text1")), kMemberId);
        QCOMPARE(text(w, QStringLiteral("Combo1")), QStringLiteral("本科"));
        QCOMPARE(text(w, QStringLiteral("Combo2")), QStringLiteral("已婚"));
        QCOMPARE(text(w, QStringLiteral("Text5")), QString());
        QCOMPARE(text(w, QStringLiteral("Text6")), QString());
        QVERIFY(shown(w, "Label6"));
        // The one message is from the refused save; the reset itself adds none.
        QCOMPARE(fixture->messages().size(), 1);
    }

    // The head's name is held twice, in 人口表 and in 户口表. Correcting the person changes the first,
    // and the second stays as it was.
    void renamingAHeadChangesOnlyThePersonsRow() {
        QWidget* w = openPersonRecord(kHeadId);
        QVERIFY(type(w, QStringLiteral("Text9"), QStringLiteral("王伍")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QCOMPARE(personRow(kHeadId).value(QStringLiteral("姓名")), QStringLiteral("王伍"));
        const auto household =
            onlyRow(*fixture, RegisterTable::Households, QStringLiteral("户号"), QStringLiteral("ab-1"));
        QCOMPARE(household.value(QStringLiteral("户主姓名")), QStringLiteral("王五"));
        // The household's record still shows the name 户口表 holds, and can still be corrected.
        QWidget* record = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(record != nullptr);
        QCOMPARE(text(record, QStringLiteral("Label11")), QStringLiteral("王五"));
        QVERIFY(type(record, QStringLiteral("Text2"), QStringLiteral("新址")));
        QVERIFY(click(record, QStringLiteral("Command2")));
        QCOMPARE(onlyRow(*fixture, RegisterTable::Households, QStringLiteral("户号"), QStringLiteral("ab-1"))
                     .value(QStringLiteral("住址")),
                 QStringLiteral("新址"));
    }

    // A failing write must be reported, leave the rows alone and keep the record open with the
    // typed text, so that the user can try again.
    void failedUpdateIsReportedAndNothingChanges() {
        const auto before = fixture->rows(RegisterTable::Persons);
        QWidget* w = openPersonRecord(kMemberId);
        // Set after the record has opened and limited to updates of 人口表, so that it is the save
        // that fails.
        faults::failOn(QStringLiteral("人口表"), faults::Statement::Update);
        QVERIFY(type(w, QStringLiteral("Text5"), QStringLiteral("教师")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectFailureReported(*fixture, QStringLiteral("人口信息修改成功"));
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) != nullptr);
        QCOMPARE(text(w, QStringLiteral("Text5")), QStringLiteral("教师"));
        QCOMPARE(fixture->rows(RegisterTable::Persons), before);
        expectMenusLocked(QStringLiteral("查询修改人信息"));
    }

    // The name has to change here: an unchanged record is ignored without a message, and the lost
    // register would go unnoticed.
    void lostRegisterDuringADuplicateCheckIsReported() {
        QWidget* w = openPersonRecord(kMemberId);
        QVERIFY(type(w, QStringLiteral("Text9"), QStringLiteral("王明")));
        // The register goes away between opening and saving, since opening the record has to read
        // it first.
        fixture->loseRegister();
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectFailureReported(*fixture);
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) != nullptr);
        QCOMPARE(text(w, QStringLiteral("Text9")), QStringLiteral("王明"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included below, after
// the class is complete.
HUJI_TEST_MAIN(PersonTest)
#include "tst_persons.moc"
