/*
 * Drives two read-only look-ups: frmchuhao turns a head's identity card number into a household
 * number, and frmczhuzhi finds an address from a household number or from a person's identity card
 * number. The data-driven look-up tests first obtain a known answer and then ask again, so that an
 * answer left in place can be told from one that was replaced or cleared. In their rows an empty
 * message column means success; otherwise it is the one warning expected. A fixture rebuilt for
 * each case holds the seeded register and collects the messages, so the scene must be entered
 * before a screen is opened.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "query/install.h"
#include "queryscenes.h"
#include "shell/characterlimit.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;

// Finding a head's household number and a household's address.
class LookupTest : public QObject {
    Q_OBJECT

  private:
    // Also collects the messages shown. A new one for each data row means that a row which expects
    // no message is not disturbed by an earlier refusal.
    std::unique_ptr<RegisterFixture> fixture;

    // Refusals on both screens carry the same title, so the tests pass only the text. It expects a
    // single message, so older ones must be cleared first.
    void expectMessage(const QString& text) { expectOneMessage(*fixture, text, QStringLiteral("警告")); }

  private Q_SLOTS:
    void initTestCase() { query::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // Comes after the fixture is built because it works on that register.
        enterScene(*fixture);
    }
    // Qt Test calls this even if a check has ended the test early, so a failed case does not hand
    // its register on.
    void cleanup() { fixture.reset(); }

    void householdNumberScreenOpensEmptyAndClosesToIdle() {
        QWidget* w = openScreen(QStringLiteral("chuhao"), QStringLiteral("frmchuhao"));
        QVERIFY(w != nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("查询户号"));
        QCOMPARE(control<QGroupBox>(w, QStringLiteral("Frame2"))->title(), QStringLiteral("查询户号"));
        // The identity card numbers spelled out in these tests have 18 characters. The limit of 22
        // leaves four more, which the rows with blanks around a number make use of.
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text3"))), 22);
        QCOMPARE(text(w, QStringLiteral("Text3")), QString());
        QCOMPARE(text(w, QStringLiteral("Label7")), QString());
        QCOMPARE(focusedControl(w), QStringLiteral("Text3"));
        expectMenusLocked(QStringLiteral("查询户号"));
        expectClosesToIdle(w, QStringLiteral("frmchuhao"));
        QVERIFY(fixture->messages().isEmpty());
    }

    // The shown column is the content of Label7 after the second look-up. It is the new number on
    // success and mv-9, the earlier answer, on refusal.
    void householdNumberOfAHead_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("boxAfter");
        QTest::newRow("head") << kHeadId << ""
                              << "ab-1" << kHeadId;
        // Blanks are ignored for the search only; the box keeps the text exactly as it was typed.
        QTest::newRow("head with blanks around") << "  " + kHeadId + " "
                                                 << ""
                                                 << "ab-1"
                                                 << "  " + kHeadId + " ";
        QTest::newRow("another household's head") << "110102197001014444"
                                                  << ""
                                                  << "cd-3"
                                                  << "110102197001014444";
        // This person is registered but is not the head, and gets the same message as an unknown
        // number. The screen does not tell the two cases apart.
        QTest::newRow("not a head") << kMemberId << "无此身份证号，或不是户主身份证号"
                                    << "mv-9"
                                    << "";
        QTest::newRow("unknown") << "999"
                                 << "无此身份证号，或不是户主身份证号"
                                 << "mv-9"
                                 << "";
        // Three blanks pass the check for an empty box and fail only in the search, so the message
        // differs from that of the next row.
        QTest::newRow("blanks only") << "   "
                                     << "无此身份证号，或不是户主身份证号"
                                     << "mv-9"
                                     << "";
        QTest::newRow("empty") << ""
                               << "请输入户主身份证号"
                               << "mv-9"
                               << "";
    }

    // Looks up the head of mv-9 first, then the number from the row. Both look-ups run on one open
    // screen, which is what makes a kept or replaced answer visible.
    void householdNumberOfAHead() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(QString, boxAfter);
        QWidget* w = openScreen(QStringLiteral("chuhao"), QStringLiteral("frmchuhao"));
        QVERIFY(w != nullptr);
        // An earlier answer, which a refused look-up leaves in place.
        QVERIFY(type(w, QStringLiteral("Text3"), QStringLiteral("310104199002023333")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QCOMPARE(text(w, QStringLiteral("Label7")), QStringLiteral("mv-9"));
        QVERIFY(type(w, QStringLiteral("Text3"), typed));
        QVERIFY(click(w, QStringLiteral("Command2")));
        // The messages of both look-ups are counted together, so an empty list also proves that
        // the first one went through quietly.
        if (message.isEmpty()) {
            QVERIFY(fixture->messages().isEmpty());
            QCOMPARE(focusedControl(w), QStringLiteral("Command2"));
        } else {
            expectMessage(message);
            // A refusal empties the box and puts the cursor back into it, ready for another
            // number. After a success the focus rests on the button just clicked.
            QCOMPARE(focusedControl(w), QStringLiteral("Text3"));
        }
        QCOMPARE(text(w, QStringLiteral("Label7")), shown);
        QCOMPARE(text(w, QStringLiteral("Text3")), boxAfter);
        QVERIFY(screen(QStringLiteral("frmchuhao")) != nullptr);
    }

    // The screen can be reached from a menu entry and from a toolbar button, and must come up in
    // the same state either way.
    void addressScreenOpensWithNoWayOfAskingChosen_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("menu") << "czhuzhi";
        QTest::newRow("toolbar") << "Command3";
    }

    void addressScreenOpensWithNoWayOfAskingChosen() {
        QFETCH(QString, entry);
        QWidget* w = openScreen(entry, QStringLiteral("frmczhuzhi"));
        QVERIFY(w != nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("查询住址"));
        expectMenusLocked(QStringLiteral("查询住址"));
        // Neither option is preselected, and that is why the three boxes below start disabled: a
        // box is enabled only by choosing the option it belongs to.
        for (const char* option : {"Option1", "Option2"}) {
            QVERIFY(!control<QRadioButton>(w, QLatin1String(option))->isChecked());
        }
        for (const char* box : {"Text1", "Text2", "Text3"}) {
            QVERIFY(!control<QLineEdit>(w, QLatin1String(box))->isEnabled());
        }
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text1"))), 3);
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text2"))), 10);
        QCOMPARE(characterLimit(control<QLineEdit>(w, QStringLiteral("Text3"))), 22);
        QVERIFY(control<QTextEdit>(w, QStringLiteral("Text4"))->isReadOnly());
        // The button works even with nothing chosen, so the choice itself is checked on the click,
        // before any box is looked at.
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectMessage(QStringLiteral("请选择查询方式"));
        expectClosesToIdle(w, QStringLiteral("frmczhuzhi"));
    }

    // Switches from number to identity card number and back again. Each switch must empty the
    // boxes of the way left behind, disable them and clear the result.
    void choosingTheOtherWayOfAskingEmptiesItsBoxesAndTheResult() {
        QWidget* w = openScreen(QStringLiteral("czhuzhi"), QStringLiteral("frmczhuzhi"));
        QVERIFY(click(w, QStringLiteral("Option1")));
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("ab")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("1")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QCOMPARE(text(w, QStringLiteral("Text4")), QStringLiteral("北京市东城区和平里一号"));
        // The tool tip repeats the address in full.
        QCOMPARE(control<QWidget>(w, QStringLiteral("Text4"))->toolTip(), QStringLiteral("北京市东城区和平里一号"));
        QVERIFY(click(w, QStringLiteral("Option2")));
        QVERIFY(control<QLineEdit>(w, QStringLiteral("Text3"))->isEnabled());
        QVERIFY(!control<QLineEdit>(w, QStringLiteral("Text1"))->isEnabled());
        QVERIFY(!control<QLineEdit>(w, QStringLiteral("Text2"))->isEnabled());
        QCOMPARE(text(w, QStringLiteral("Text1")), QString());
        QCOMPARE(text(w, QStringLiteral("Text2")), QString());
        // The result has to be empty at this point, because the next look-up finds the same
        // address; an old text left standing would make that check meaningless.
        QCOMPARE(text(w, QStringLiteral("Text4")), QString());
        // The member belongs to the household ab-1 that was asked for by number above, so both
        // ways must lead to one address.
        QVERIFY(type(w, QStringLiteral("Text3"), kMemberId));
        QVERIFY(click(w, QStringLiteral("Command2")));
        QCOMPARE(text(w, QStringLiteral("Text4")), QStringLiteral("北京市东城区和平里一号"));
        QVERIFY(click(w, QStringLiteral("Option1")));
        QCOMPARE(text(w, QStringLiteral("Text3")), QString());
        QCOMPARE(text(w, QStringLiteral("Text4")), QString());
        QVERIFY(!control<QLineEdit>(w, QStringLiteral("Text3"))->isEnabled());
        QVERIFY(fixture->messages().isEmpty());
    }

    // Rows with byNumber set use first and second as the two parts of a household number. The
    // others use only first, as the identity card number, and leave second empty.
    void addressLookUps_data() {
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<QString>("first");   // prefix, or identity card number
        QTest::addColumn<QString>("second");  // serial part
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("boxesAfter");  // Text1, Text2, Text3

        // The address of cd-3, which the test looks up before each row. Rows that are refused
        // expect to find it still in the result box.
        const QString earlier = QStringLiteral("北京市西城区");
        const QString home = QStringLiteral("北京市东城区和平里一号");
        // Keeps the expected texts in the fixed order Text1, Text2, Text3, the order in which the
        // test collects them.
        auto boxes = [](const QString& a, const QString& b, const QString& c) { return QStringList{a, b, c}; };
        QTest::newRow("number") << true << "ab"
                                << "1"
                                << ""
                                << "Command2" << home << boxes("ab", "1", "");
        // " ab" and " 1 " find ab-1, yet both boxes keep their blanks, since trimming affects the
        // search and not the display.
        QTest::newRow("number with blanks around both parts") << true << " ab"
                                                              << " 1 "
                                                              << ""
                                                              << "Command2" << home << boxes(" ab", " 1 ", "");
        QTest::newRow("quotes in the address") << true << "mv"
                                               << "9"
                                               << ""
                                               << "Command2"
                                               << "上海市徐汇区'漕溪路' \"8号\"" << boxes("mv", "9", "");
        // A household that has moved out is still found by its number, because its row stays in
        // the register.
        QTest::newRow("household moved out as a whole") << true << "qc"
                                                        << "2"
                                                        << ""
                                                        << "Command2"
                                                        << "天津市河西区" << boxes("qc", "2", "");
        // "a b" is searched with its inner blank and so does not match ab-1. A refusal empties
        // both boxes and moves the focus to the first one.
        QTest::newRow("blank inside a part") << true << "a b"
                                             << "1"
                                             << "此户号不存在"
                                             << "Text1" << earlier << boxes("", "", "");
        QTest::newRow("unknown number") << true << "zz"
                                        << "1"
                                        << "此户号不存在"
                                        << "Text1" << earlier << boxes("", "", "");
        QTest::newRow("prefix missing") << true << ""
                                        << "1"
                                        << "户号未输入或格式不正确"
                                        << "Text1" << earlier << boxes("", "", "");
        // The focus goes to Text1 although Text2 is the empty one: both boxes are cleared, so the
        // number is entered again from its beginning.
        QTest::newRow("serial missing") << true << "ab"
                                        << ""
                                        << "户号未输入或格式不正确"
                                        << "Text1" << earlier << boxes("", "", "");
        QTest::newRow("member's number") << false << kMemberId << ""
                                         << ""
                                         << "Command2" << home << boxes("", "", kMemberId);
        QTest::newRow("number with blanks around") << false << " " + kHeadId + "  "
                                                   << ""
                                                   << ""
                                                   << "Command2" << home << boxes("", "", " " + kHeadId + "  ");
        // This person's address is the same text as the earlier answer, so success shows in the
        // absence of a message and in the number staying in its box.
        QTest::newRow("person who moved out alone") << false << "110102199901015555"
                                                    << ""
                                                    << ""
                                                    << "Command2" << earlier << boxes("", "", "110102199901015555");
        QTest::newRow("unknown identity card number") << false << "000"
                                                      << ""
                                                      << "无此身份证号"
                                                      << "Text3" << earlier << boxes("", "", "");
        // As on the other screen, blanks count as input and are refused as unknown, while an empty
        // box gets the message of the next row.
        QTest::newRow("blanks only") << false << "  "
                                     << ""
                                     << "无此身份证号"
                                     << "Text3" << earlier << boxes("", "", "");
        QTest::newRow("identity card number missing") << false << ""
                                                      << ""
                                                      << "请输入身份证号"
                                                      << "Text3" << earlier << boxes("", "", "");
    }

    // Obtains the address of cd-3, asks again with the values of the row, and then checks message,
    // focus, result and all three boxes together.
    void addressLookUps() {
        QFETCH(bool, byNumber);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, address);
        QFETCH(QStringList, boxesAfter);
        QWidget* w = openScreen(QStringLiteral("czhuzhi"), QStringLiteral("frmczhuzhi"));
        QVERIFY(w != nullptr);
        // An earlier answer, asked the same way, which a refused look-up leaves in place.
        if (byNumber) {
            // The option has to be chosen before typing, since the boxes are disabled until then.
            QVERIFY(click(w, QStringLiteral("Option1")));
            QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("cd")));
            QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("3")));
            QVERIFY(click(w, QStringLiteral("Command2")));
            QVERIFY(type(w, QStringLiteral("Text1"), first));
            QVERIFY(type(w, QStringLiteral("Text2"), second));
        } else {
            QVERIFY(click(w, QStringLiteral("Option2")));
            // This is the head of cd-3, so both branches start from the same earlier address and
            // can share the check that follows.
            QVERIFY(type(w, QStringLiteral("Text3"), QStringLiteral("110102197001014444")));
            QVERIFY(click(w, QStringLiteral("Command2")));
            QVERIFY(type(w, QStringLiteral("Text3"), first));
        }
        // Checked after the new values were typed but before they are asked for: editing a box
        // alone must not clear the result. Only the next click or a change of option may do that.
        QCOMPARE(text(w, QStringLiteral("Text4")), QStringLiteral("北京市西城区"));
        QVERIFY(click(w, QStringLiteral("Command2")));
        if (message.isEmpty()) {
            QVERIFY(fixture->messages().isEmpty());
        } else {
            expectMessage(message);
        }
        QCOMPARE(focusedControl(w), focus);
        QCOMPARE(text(w, QStringLiteral("Text4")), address);
        // The extra parentheses around the list are needed because the macro would otherwise split
        // its arguments at the commas inside the braces.
        QCOMPARE((QStringList{text(w, QStringLiteral("Text1")), text(w, QStringLiteral("Text2")),
                              text(w, QStringLiteral("Text3"))}),
                 boxesAfter);
    }

    void membersOfAHouseholdThatMovedOutAreNotFound() {
        // A household that moved out as a whole keeps its row, but its persons' rows are gone.
        fixture->seedHousehold(household(QStringLiteral("qc-5"), QStringLiteral("周九")));
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-12-1"), QStringLiteral("成都"), QStringLiteral("qc-5"), QStringLiteral("周九")});
        // Only a moved-out record is seeded for this person, not a current one. Neither screen may
        // answer from it.
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-1"), QStringLiteral("成都"), QStringLiteral("周九"),
                                     QStringLiteral("510101197707077777"), QStringLiteral("qc-5")});
        QWidget* w = openScreen(QStringLiteral("czhuzhi"), QStringLiteral("frmczhuzhi"));
        QVERIFY(click(w, QStringLiteral("Option2")));
        QVERIFY(type(w, QStringLiteral("Text3"), QStringLiteral("510101197707077777")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectMessage(QStringLiteral("无此身份证号"));
        // An open screen keeps the menus locked, so this one is left before the other is opened.
        QVERIFY(click(w, QStringLiteral("Command1")));
        // Without this the first warning would still be counted, and the later check for a single
        // message would fail.
        fixture->clearMessages();
        w = openScreen(QStringLiteral("chuhao"), QStringLiteral("frmchuhao"));
        QVERIFY(type(w, QStringLiteral("Text3"), QStringLiteral("510101197707077777")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectMessage(QStringLiteral("无此身份证号，或不是户主身份证号"));
    }

    // An address is found in two steps, first the person and then the household the person belongs
    // to. No household xx-0 is seeded, so the second step fails and its message is expected
    // instead of the one for an unknown person.
    void aPersonWhoseHouseholdRowIsGoneIsToldSo() {
        fixture->seedPerson(
            person(QStringLiteral("120101196006066666"), QStringLiteral("吴十"), QStringLiteral("xx-0")));
        QWidget* w = openScreen(QStringLiteral("czhuzhi"), QStringLiteral("frmczhuzhi"));
        QVERIFY(click(w, QStringLiteral("Option2")));
        QVERIFY(type(w, QStringLiteral("Text3"), QStringLiteral("120101196006066666")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectMessage(QStringLiteral("此户号不存在"));
        // No look-up came before this one, so the result box is simply empty.
        QCOMPARE(text(w, QStringLiteral("Text4")), QString());
    }

    // An empty option marks the household number screen, which has no choice to make before
    // typing.
    void aLostRegisterIsReportedAndTheScreenStays_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("box");
        QTest::newRow("household number") << "chuhao"
                                          << "frmchuhao"
                                          << ""
                                          << "Text3";
        QTest::newRow("address by number") << "czhuzhi"
                                           << "frmczhuzhi"
                                           << "Option1"
                                           << "Text1";
        QTest::newRow("address by identity card number") << "czhuzhi"
                                                         << "frmczhuzhi"
                                                         << "Option2"
                                                         << "Text3";
    }

    void aLostRegisterIsReportedAndTheScreenStays() {
        QFETCH(QString, entry);
        QFETCH(QString, screenName);
        QFETCH(QString, option);
        QFETCH(QString, box);
        QWidget* w = openScreen(entry, screenName);
        if (!option.isEmpty()) {
            QVERIFY(click(w, option));
        }
        // "ab" is not a valid identity card number but is enough here: it passes the check for an
        // empty box, and the lost register is met before the number can turn out to be unknown.
        QVERIFY(type(w, box, QStringLiteral("ab")));
        // A household number needs both parts. With Text2 empty the click would end in the
        // missing-part warning and never reach the register.
        if (box == QLatin1String("Text1")) {
            QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("1")));
        }
        // Done last, so opening the screen and filling it in still run against a working register.
        fixture->loseRegister();
        QVERIFY(click(w, QStringLiteral("Command2")));
        expectFailureReported(*fixture);
        // The text stays in the box after a failure, while a refusal would have emptied it.
        QCOMPARE(text(w, box), QStringLiteral("ab"));
        QVERIFY(screen(screenName) != nullptr);
    }
};

HUJI_TEST_MAIN(LookupTest)
#include "tst_lookups.moc"
