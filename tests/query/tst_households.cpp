/*
 * Walks a clerk through two screens, frmcxh for entering a household number and frmhomexg for
 * correcting the household found, and holds what they show against the register. Each slot acts
 * through the helpers type(), click() and choose(), then reads back control texts, focus, recorded
 * messages and table rows. The fixture is built before every test run and dropped after it, so a
 * correction made in one slot is not seen by the next. Where a slot claims that nothing was
 * written, it takes its snapshot before the action and compares it afterwards.
 */
#include <QComboBox>
#include <QLineEdit>

#include "query/install.h"
#include "queryscenes.h"
#include "shell/characterlimit.h"
#include "support/faults.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;
using store::RegisterTable;

// Looking a household up by its number and correcting its category and address.
class HouseholdTest : public QObject {
    Q_OBJECT

  private:
    // Owned here and replaced for each test function and each data row. The helpers take it by
    // reference, so it has to exist before any screen is opened.
    std::unique_ptr<RegisterFixture> fixture;

    // The second argument is the name under which screen() finds this same widget later, which is
    // how the tests tell whether it is still open.
    static QWidget* openVerification() { return openScreen(QStringLiteral("hxinxi"), QStringLiteral("frmcxh")); }

    // Reads one household's row, selected by its number, as column name to value. The map is
    // returned by value, so a row read before a correction can still be compared with one read
    // after it.
    QMap<QString, QString> householdRow(const QString& number) const {
        return onlyRow(*fixture, RegisterTable::Households, QStringLiteral("户号"), number);
    }

  private Q_SLOTS:
    // Qt Test runs this once, ahead of the first init(), so the query screens are installed before
    // any slot opens one.
    void initTestCase() { query::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        enterScene(*fixture);
    }
    // Injected faults live in the fixture's register file and go with it.
    void cleanup() { fixture.reset(); }

    // The two boxes have separate limits, 3 characters for the prefix and 10 for the serial, and
    // typing starts in the prefix.
    void verificationScreenOpensEmptyAndCancelsToIdle() {
        QWidget* w = openVerification();
        QVERIFY(w != nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("查询修改户口信息"));
        QCOMPARE(text(w, QStringLiteral("Label3")), QStringLiteral("查询修改户口验证"));
        QCOMPARE(text(w, QStringLiteral("Label4")), QStringLiteral("·输入正确户号才能进入相应户口信息页面"));
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text1"))), 3);
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text2"))), 10);
        QCOMPARE(focusedControl(w), QStringLiteral("Text1"));
        expectMenusLocked(QStringLiteral("查询修改户信息"));
        expectClosesToIdle(w, QStringLiteral("frmcxh"));
        // Looked at after closing: neither opening nor cancelling may put up a message.
        QVERIFY(fixture->messages().isEmpty());
    }

    // There are two kinds of refusal. An empty box is caught before any search and reported under
    // "警告"; text that matches no household is reported under "户籍管理系统".
    void refusedNumbers_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("prefix missing") << ""
                                        << "1"
                                        << "户号未输入或格式不正确"
                                        << "警告";
        QTest::newRow("serial missing") << "ab"
                                        << ""
                                        << "户号未输入或格式不正确"
                                        << "警告";
        QTest::newRow("unknown") << "ab"
                                 << "2"
                                 << "无此户号，请重新输入"
                                 << "户籍管理系统";
        // A single blank counts as typed. It therefore gets past the check for empty boxes and is
        // refused as an unknown number.
        QTest::newRow("blanks only") << " "
                                     << " "
                                     << "无此户号，请重新输入"
                                     << "户籍管理系统";
        // The blank inside is kept. If it were dropped, "a b" and "1" would become ab-1, which the
        // lookup finds in the second half of the test.
        QTest::newRow("blank inside") << "a b"
                                      << "1"
                                      << "无此户号，请重新输入"
                                      << "户籍管理系统";
    }

    // Any refusal empties both boxes, returns the focus to the first one and leaves the screen
    // open with the menus still locked. The same widget must then accept a good number, which
    // shows that nothing of the refused one lingers.
    void refusedNumbers() {
        QFETCH(QString, prefix);
        QFETCH(QString, serial);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QWidget* w = openVerification();
        QVERIFY(type(w, QStringLiteral("Text1"), prefix));
        QVERIFY(type(w, QStringLiteral("Text2"), serial));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, message, title);
        QCOMPARE(text(w, QStringLiteral("Text1")), QString());
        QCOMPARE(text(w, QStringLiteral("Text2")), QString());
        QCOMPARE(focusedControl(w), QStringLiteral("Text1"));
        QVERIFY(screen(QStringLiteral("frmhomexg")) == nullptr);
        QVERIFY(screen(QStringLiteral("frmcxh")) != nullptr);
        expectMenusLocked(QStringLiteral("查询修改户信息"));
        // The next number is looked up afresh.
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("ab")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("1")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("frmhomexg")) != nullptr);
    }

    void registeredHouseholdIsShownForCorrection() {
        // Blanks around both parts have to be dropped before they are joined: " mv " and " 9" lead
        // to the record mv-9 checked below.
        QWidget* w = openHouseholdRecord(QStringLiteral(" mv "), QStringLiteral(" 9"));
        QVERIFY(w != nullptr);
        QVERIFY(screen(QStringLiteral("frmcxh")) == nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("查询修改户信息"));
        // The screen itself sits inside a frame, so the maximised state is asked of its parent.
        QVERIFY(w->parentWidget()->isMaximized());
        QCOMPARE(text(w, QStringLiteral("Label3")), QStringLiteral("mv-9"));
        QCOMPARE(text(w, QStringLiteral("Label7")), QStringLiteral("2026-12-1"));
        QCOMPARE(text(w, QStringLiteral("Combo1")), QStringLiteral("非农业户口"));
        QCOMPARE(control<QComboBox>(w, QStringLiteral("Combo1"))->count(), 3);
        QCOMPARE(text(w, QStringLiteral("Label11")), QStringLiteral("孙七"));
        // The address holds single and double quotes, which have to come back from the register
        // unaltered.
        QCOMPARE(text(w, QStringLiteral("Text2")), QStringLiteral("上海市徐汇区'漕溪路' \"8号\""));
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text2"))), 150);
        QCOMPARE(text(w, QStringLiteral("Label9")), QStringLiteral("2026-3-4"));
        QCOMPARE(text(w, QStringLiteral("Label17")), QStringLiteral("江苏南京"));
        // The control's name is passed as the failure text, so a failing run tells which one of
        // the loop was wrong.
        for (const char* name : {"Combo1", "Text2", "Label16", "Label18"}) {
            QVERIFY2(shown(w, name), name);
        }
        for (const char* name : {"Label20", "Label21"}) {
            QVERIFY2(!shown(w, name) && !usable(w, name), name);
        }
        QVERIFY(selected(w, "Option1") && usable(w, "Option1"));
        QVERIFY(!selected(w, "Option2") && !usable(w, "Option2"));
        QCOMPARE(text(w, QStringLiteral("Label13")), QString());
        QCOMPARE(text(w, QStringLiteral("Label19")), QString());
        QVERIFY(usable(w, "Command2") && usable(w, "Command3"));
        expectMenusLocked(QStringLiteral("查询修改户信息"));
        expectClosesToIdle(w, QStringLiteral("frmhomexg"));
    }

    // The mirror image of the registered household: the labels take the place of the category list
    // and the address box, and both the saving and the reset button are disabled, so the record
    // cannot be altered from here.
    void movedOutHouseholdIsShownReadOnly() {
        QWidget* w = openHouseholdRecord(QStringLiteral("qc"), QStringLiteral("2"));
        QVERIFY(w != nullptr);
        QCOMPARE(text(w, QStringLiteral("Label20")), QStringLiteral("非农业户口"));
        QCOMPARE(text(w, QStringLiteral("Label21")), QStringLiteral("天津市河西区"));
        for (const char* name : {"Label20", "Label21"}) {
            QVERIFY2(shown(w, name) && usable(w, name), name);
        }
        for (const char* name : {"Combo1", "Text2"}) {
            QVERIFY2(!shown(w, name) && !usable(w, name), name);
        }
        QVERIFY(!shown(w, "Label16") && !shown(w, "Label18"));
        QVERIFY(selected(w, "Option2") && usable(w, "Option2"));
        QVERIFY(!selected(w, "Option1") && !usable(w, "Option1"));
        QCOMPARE(text(w, QStringLiteral("Label13")), QStringLiteral("2026-11-30"));
        QCOMPARE(text(w, QStringLiteral("Label19")), QStringLiteral("广州"));
        QVERIFY(!usable(w, "Command2") && !usable(w, "Command3"));
        expectClosesToIdle(w, QStringLiteral("frmhomexg"));
    }

    // A household counts as moved in when both texts are present. "2025-1-2" without an origin, or
    // "沈阳" without a date, shows as not moved in.
    void movedInNeedsBothDateAndOrigin_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("movedIn");
        QTest::newRow("both") << "2025-1-2"
                              << "沈阳" << true;
        QTest::newRow("date only") << "2025-1-2"
                                   << "" << false;
        QTest::newRow("origin only") << ""
                                     << "沈阳" << false;
        QTest::newRow("neither") << ""
                                 << "" << false;
    }

    void movedInNeedsBothDateAndOrigin() {
        QFETCH(QString, date);
        QFETCH(QString, origin);
        QFETCH(bool, movedIn);
        store::HouseholdRecord h = household(QStringLiteral("in-1"), QStringLiteral("冯一"));
        h.moveInDate = date;
        h.moveInFrom = origin;
        // Seeded before the screen opens, since the record shows what the register holds at
        // lookup. The number in-1 is then typed as its two parts.
        fixture->seedHousehold(h);
        QWidget* w = openHouseholdRecord(QStringLiteral("in"), QStringLiteral("1"));
        QVERIFY(w != nullptr);
        // Option3 and Option4 exclude each other, and the one that does not apply is disabled as
        // well as unselected.
        QCOMPARE(selected(w, "Option3"), movedIn);
        QCOMPARE(usable(w, "Option3"), movedIn);
        QCOMPARE(selected(w, "Option4"), !movedIn);
        QCOMPARE(usable(w, "Option4"), !movedIn);
    }

    // The first row leaves both fields empty and expects the message about the category, so the
    // category is checked before the address. The category must equal a list entry exactly:
    // neither the shortened "农业" nor "农业户口 " with its trailing blank is accepted.
    void refusedCorrections_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("category empty") << ""
                                        << ""
                                        << "户别不能为空"
                                        << "Combo1";
        QTest::newRow("category not listed") << "农业"
                                             << "新址"
                                             << "请从下拉列表中选择户别"
                                             << "Combo1";
        QTest::newRow("category with a blank") << "农业户口 "
                                               << "新址"
                                               << "请从下拉列表中选择户别"
                                               << "Combo1";
        QTest::newRow("address empty") << "农业户口"
                                       << ""
                                       << "家庭住址不能为空"
                                       << "Text2";
    }

    void refusedCorrections() {
        QFETCH(QString, category);
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The whole table is kept, not just ab-1, so a write to a wrong household would be noticed
        // too.
        const auto before = fixture->rows(RegisterTable::Households);
        QWidget* w = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(type(w, QStringLiteral("Text2"), address));
        // Typed rather than chosen, so that the box can hold text that is not an entry of its
        // list.
        QVERIFY(type(w, QStringLiteral("Combo1"), category));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, message, QStringLiteral("警告"));
        // The focus stays on the button for the category checks.
        QCOMPARE(focusedControl(w), focus == QLatin1String("Text2") ? focus : QStringLiteral("Command2"));
        // A refusal keeps the clerk's text as typed, a trailing blank included.
        QCOMPARE(text(w, QStringLiteral("Combo1")), category);
        QCOMPARE(text(w, QStringLiteral("Text2")), address);
        QVERIFY(screen(QStringLiteral("frmhomexg")) != nullptr);
        QCOMPARE(fixture->rows(RegisterTable::Households), before);
    }

    void unchangedRecordIsIgnoredSilently() {
        // Bytes instead of rows: a write that stored equal values again could pass a row
        // comparison.
        const QByteArray before = fixture->registerBytes();
        QWidget* w = openHouseholdRecord(QStringLiteral("mv"), QStringLiteral("9"));
        QVERIFY(click(w, QStringLiteral("Command2")));
        // The second attempt retypes the values already shown. It must be ignored like the
        // untouched record, so what counts is the difference in value, not whether the boxes were
        // edited.
        QVERIFY(type(w, QStringLiteral("Combo1"), QStringLiteral("非农业户口")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("上海市徐汇区'漕溪路' \"8号\"")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QVERIFY(fixture->messages().isEmpty());
        QVERIFY(screen(QStringLiteral("frmhomexg")) != nullptr);
        QCOMPARE(fixture->registerBytes(), before);
        expectMenusLocked(QStringLiteral("查询修改户信息"));
    }

    // The address is trimmed on its way into the register: "  " + home + " " is stored as home,
    // while quotes go in unchanged.
    void acceptedCorrections_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("typedAddress");
        QTest::addColumn<QString>("storedAddress");
        const QString home = QStringLiteral("北京市东城区和平里一号");
        QTest::newRow("category chosen") << "农业户口" << home << home;
        QTest::newRow("address with blanks around") << "非农业户口"
                                                    << "  " + home + " " << home;
        // Three blanks are not an empty address, so they pass the check that refuses "", and
        // trimming then stores an empty text.
        QTest::newRow("address of blanks only") << "非农业户口"
                                                << "   "
                                                << "";
        QTest::newRow("quotes") << "农转非户口"
                                << "O'Brien \"路\" 3号"
                                << "O'Brien \"路\" 3号";
    }

    void acceptedCorrections() {
        QFETCH(QString, category);
        QFETCH(QString, typedAddress);
        QFETCH(QString, storedAddress);
        // Kept to show that the update touches the row of ab-1 alone and leaves the persons as
        // they were.
        const auto others = householdRow(QStringLiteral("mv-9"));
        const auto persons = fixture->rows(RegisterTable::Persons);
        QWidget* w = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(choose(w, QStringLiteral("Combo1"), category));
        QVERIFY(type(w, QStringLiteral("Text2"), typedAddress));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectOneMessage(*fixture, QStringLiteral("户口信息修改成功"), QStringLiteral("提示"));
        QVERIFY(screen(QStringLiteral("frmhomexg")) == nullptr);
        expectMenusUnlocked(QStringLiteral("查询修改户信息"));
        const auto row = householdRow(QStringLiteral("ab-1"));
        QCOMPARE(row.value(QStringLiteral("户号")), QStringLiteral("ab-1"));
        QCOMPARE(row.value(QStringLiteral("户别")), category);
        QCOMPARE(row.value(QStringLiteral("住址")), storedAddress);
        QCOMPARE(row.value(QStringLiteral("户主姓名")), QStringLiteral("王五"));
        QCOMPARE(row.value(QStringLiteral("登记日期")), QStringLiteral("2026-12-1"));
        // Guards the next comparison, which would also succeed if both lookups had returned an
        // empty map.
        QVERIFY(!others.isEmpty());
        QCOMPARE(householdRow(QStringLiteral("mv-9")), others);
        QCOMPARE(fixture->rows(RegisterTable::Persons), persons);
    }

    // The reset takes back even "随便", a category that saving would refuse, and puts up no message.
    void resetPutsTheShownValuesBack() {
        QWidget* w = openHouseholdRecord(QStringLiteral("mv"), QStringLiteral("9"));
        QVERIFY(type(w, QStringLiteral("Combo1"), QStringLiteral("随便")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("别处")));
        QVERIFY(click(w, QStringLiteral("Command3")));
        QCOMPARE(text(w, QStringLiteral("Combo1")), QStringLiteral("非农业户口"));
        QCOMPARE(text(w, QStringLiteral("Text2")), QStringLiteral("上海市徐汇区'漕溪路' \"8号\""));
        QCOMPARE(text(w, QStringLiteral("Label3")), QStringLiteral("mv-9"));
        QCOMPARE(text(w, QStringLiteral("Label9")), QStringLiteral("2026-3-4"));
        QVERIFY(fixture->messages().isEmpty());
        // After the reset nothing counts as changed.
        QVERIFY(click(w, QStringLiteral("Command2")));
        QVERIFY(fixture->messages().isEmpty());
    }

    // The record lists the household's members; a household that moved out as a whole has none left.
    void recordListsTheMembers_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serial");
        // Each inner list is one line of the grid: name, identity number and relation to the head.
        QTest::addColumn<QList<QStringList>>("members");
        QTest::newRow("registered") << "ab"
                                    << "1"
                                    << QList<QStringList>{{"王五", kHeadId, "户主"}, {"王小明", kMemberId, "子"}};
        QTest::newRow("moved out") << "qc"
                                   << "2" << QList<QStringList>{};
    }

    void recordListsTheMembers() {
        QFETCH(QString, prefix);
        QFETCH(QString, serial);
        QFETCH(QList<QStringList>, members);
        QWidget* w = openHouseholdRecord(prefix, serial);
        QVERIFY(w != nullptr);
        QCOMPARE(gridRows(w), members);
        // Read through the property system, so the test need not know the frame's class. The
        // expected count comes from the same list: 2 for ab-1 and 0 for qc-2.
        QCOMPARE(control<QWidget>(w, QStringLiteral("FrameMembers"))->property("title").toString(),
                 QStringLiteral("此户人员（共 %1 人）").arg(members.size()));
        QVERIFY(fixture->messages().isEmpty());
    }

    // By keyboard alone: Enter in the address saves the correction; Escape closes the record as "关闭" does.
    void keyboardAloneCorrectsAndCloses() {
        QWidget* w = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(w != nullptr);
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("新址")));
        QTest::keyClick(control<QLineEdit>(w, QStringLiteral("Text2")), Qt::Key_Return);
        expectOneMessage(*fixture, QStringLiteral("户口信息修改成功"), QStringLiteral("提示"));
        QCOMPARE(householdRow(QStringLiteral("ab-1")).value(QStringLiteral("住址")), QStringLiteral("新址"));

        // Emptied so that the last check of this test speaks for Escape alone, not for the save
        // before it.
        fixture->clearMessages();
        w = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(w != nullptr);
        QTest::keyClick(control<QLineEdit>(w, QStringLiteral("Text2")), Qt::Key_Escape);
        settle();
        QVERIFY(screen(QStringLiteral("frmhomexg")) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(fixture->messages().isEmpty());
    }

    void failedUpdateIsReportedAndNothingChanges() {
        const auto before = fixture->rows(RegisterTable::Households);
        QWidget* w = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        // Only updates are made to fail, and only after the record is open, so the lookup and the
        // final reading of the rows still work.
        faults::failOn(QStringLiteral("户口表"), faults::Statement::Update);
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("新址")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectFailureReported(*fixture, QStringLiteral("户口信息修改成功"));
        QVERIFY(screen(QStringLiteral("frmhomexg")) != nullptr);
        // The clerk's new address stays in the box although the register keeps the old one, so the
        // text need not be typed again.
        QCOMPARE(text(w, QStringLiteral("Text2")), QStringLiteral("新址"));
        QCOMPARE(fixture->rows(RegisterTable::Households), before);
        expectMenusLocked(QStringLiteral("查询修改户信息"));
    }

    void lostRegisterOnLookUpIsReported() {
        QWidget* w = openVerification();
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("ab")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("1")));
        // The register is lost between typing and clicking, so the lookup itself is the step that
        // meets the failure.
        fixture->loseRegister();
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectFailureReported(*fixture);
        QVERIFY(screen(QStringLiteral("frmhomexg")) == nullptr);
        // Unlike an unknown number, a failed lookup leaves the typed number in place.
        QCOMPARE(text(w, QStringLiteral("Text1")), QStringLiteral("ab"));
    }
};

// The class with Q_OBJECT stands in a source file, so its generated moc code has to be included
// after it; otherwise the meta-object would be undefined at link time.
HUJI_TEST_MAIN(HouseholdTest)
#include "tst_households.moc"
