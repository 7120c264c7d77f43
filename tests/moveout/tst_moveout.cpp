/*
 * Drives the screens that move a person or a household out of the register, or cancel their
 * registration, and checks what the operator sees and what the tables hold afterwards. A menu
 * action opens a verification screen, a number accepted there opens the record screen in a
 * move-out or a cancel layout, and its button asks a question in a separate dialog; confirming it
 * changes the tables. Both record kinds go through the same helpers, with a RecordKind supplying
 * the names that differ. The tests share one fixture, rebuilt for each data row with a fixed
 * clock, two seeded households and a logged-in operator. Table snapshots taken before an action
 * show whether a refusal, a declined question or a failure left the data alone.
 */
#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QWindow>

#include "moveout/install.h"
#include "shell/characterlimit.h"
#include "shell/mainfrm.h"
#include "store/paths.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

// Head of A-1. The person screens refuse a head, so tests that need an open person record use
// kMemberId instead.
const QString kHeadId = QStringLiteral("110101198001011234");
const QString kMemberId = QStringLiteral("11010119820202345X");
const QString kOtherId = QStringLiteral("220101197503035678");
const QString kWarning = QStringLiteral("警告");
const QString kNotice = QStringLiteral("提示");
// Title of the message for a number that is not in the register; the other refusals come under
// kWarning.
const QString kAppTitle = QStringLiteral("户籍管理系统");
// Status text after leaving a screen without doing anything. A completed operation leaves its own
// text in the status bar instead.
const QString kReady = QStringLiteral("<就绪>");
// 李四 moved out singly, and household A-1 as a whole: the rows of earlier move-outs.
const store::MovedOutPerson kMemberMovedOut{QStringLiteral("2026-1-5"), QStringLiteral("天津"), QStringLiteral("李四"),
                                            kMemberId, QStringLiteral("A-1")};
// The four fields are date, destination, household number and head's name. The person row above
// differs from the third field on: name, identity card number, household number.
const store::MovedOutHousehold kHouseholdMovedOut{QStringLiteral("2026-2-6"), QStringLiteral("重庆"),
                                                  QStringLiteral("A-1"), QStringLiteral("张三")};

// What the person and household paths name differently; the behaviour they share is tested once for both.
struct RecordKind {
    // Action names passed to triggerAction(), one for each layout of the same record screen.
    QString moveOutEntry;
    QString cancelEntry;
    // Verification screens reached by those two actions. Their boxes and buttons have the same
    // names for both kinds; households add a second box.
    QString moveOutCheck;
    QString cancelCheck;
    // One record screen serves both layouts, so finding it open says nothing about which layout it
    // is in.
    QString record;
    QString moveOutButton;
    // Editable destination, usable in the move-out layout only. The button above it refuses to ask
    // its question while this box is empty.
    QString destinationBox;
    // Shows the current date in the move-out layout. In the cancel layout it shows the date of the
    // recorded move-out, or nothing if there was none.
    QString dateLabel;
    // Read-only counterpart of destinationBox in the cancel layout, lying at exactly the same
    // place.
    QString destinationDisplay;
    QString requiredMark;
    // Visible in the cancel layout only, where the earlier move-out, if there was one, is
    // displayed.
    QString movedOutFrame;
    // The question dialogs. Either one blocks the record screen and the main window until one of
    // its buttons answers it.
    QString moveOutDialog;
    QString cancelDialog;
};

// Filled by position, and since all fields are strings the compiler accepts them in a wrong order;
// keep the values in the order of the declaration. Helpers recognise a person by the address of
// this object, so pass it by reference: a copy would be handled as a household.
const RecordKind kPerson{QStringLiteral("chupeople"), QStringLiteral("peoplezx"), QStringLiteral("frmqcr"),
                         QStringLiteral("frmzxr"),    QStringLiteral("frmqcren"), QStringLiteral("Command5"),
                         QStringLiteral("Text8"),     QStringLiteral("Label26"),  QStringLiteral("Label33"),
                         QStringLiteral("Label25"),   QStringLiteral("Frame1"),   QStringLiteral("ts2"),
                         QStringLiteral("ts3")};
// The date label and destination box carry other numbers here than for a person: Label13 and Text4
// against Label26 and Text8. Literal names are therefore right only in tests of a single kind.
const RecordKind kHousehold{QStringLiteral("chuhome"), QStringLiteral("homezx"),  QStringLiteral("frmqch"),
                            QStringLiteral("frmzxh"),  QStringLiteral("frmqchu"), QStringLiteral("Command4"),
                            QStringLiteral("Text4"),   QStringLiteral("Label13"), QStringLiteral("Label19"),
                            QStringLiteral("Label20"), QStringLiteral("Frame4"),  QStringLiteral("ts4"),
                            QStringLiteral("ts5")};

// Turns the text of a data row into one of the two shared objects. Anything but "person" selects
// the household, so rows must spell the name exactly. The result is a reference, which keeps the
// address comparisons with kPerson valid.
const RecordKind& kindNamed(const QString& name) {
    return name == QLatin1String("person") ? kPerson : kHousehold;
}

// The time of day is fixed because the tests look at the date alone: at(2026, 12, 20) appears on
// the screens and in the tables as 2026-12-20.
QDateTime at(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(10, 30, 0));
}

// Keeps the rows whose zero-based column equals the value exactly, in their original order.
// Columns used here are 1 for the identity card number and 12 for the household number in Persons,
// 2 for the number in Households, and 3 and 4 for the same pair in MovedOutPersons.
QList<QStringList> rowsWith(const QList<QStringList>& rows, int column, const QString& value) {
    QList<QStringList> found;
    for (const QStringList& row : rows) {
        // value() gives an empty string for a column the row lacks, so a short row is passed over
        // when a non-empty value is sought.
        if (row.value(column) == value) {
            found << row;
        }
    }
    return found;
}

// A verification screen's boxes: the identity card number, or the prefix and serial part of a household number.
const QStringList kCheckBoxes = {QStringLiteral("Text1"), QStringLiteral("Text2")};

// Fills the boxes from the left and stops at the first one that cannot be typed into. {"A", "1"}
// puts A in Text1 and 1 in Text2. There are two box names, so parts must not hold more than two
// entries.
bool typeParts(QWidget* check, const QStringList& parts) {
    for (int part = 0; part < parts.size(); ++part) {
        if (!type(check, kCheckBoxes[part], parts[part])) {
            return false;
        }
    }
    return true;
}

bool visibleAndEnabled(QWidget* window, const QString& name) {
    QWidget* widget = control<QWidget>(window, name);
    // isVisibleTo() ignores whether the window itself is showing, while isEnabled() also turns
    // false when a parent is disabled. A control inside a disabled frame therefore fails here.
    return widget != nullptr && widget->isVisibleTo(window) && widget->isEnabled();
}

bool hidden(QWidget* window, const QString& name) {
    QWidget* widget = control<QWidget>(window, name);
    // A control that does not exist is not counted as hidden, so a misspelt name fails the check
    // instead of passing it.
    return widget != nullptr && !widget->isVisibleTo(window);
}

// The named radio button must exist in the window, since the pointer is used unchecked.
bool checked(QWidget* window, const QString& name) {
    return control<QRadioButton>(window, name)->isChecked();
}
// The control's own state, whether or not the frame around it is enabled.
bool enabled(QWidget* window, const QString& name) {
    // Qt sets this attribute on a widget that was disabled itself, not on one that is disabled
    // merely through its parent. isEnabled() would mix the two cases up.
    return !control<QWidget>(window, name)->testAttribute(Qt::WA_ForceDisabled);
}

// False while a question is open, true again once it has been answered and closed.
bool mainWindowEnabled() {
    return theMainWindow()->isEnabled();
}

}  // namespace

// Qt Test runs the private slots without parameters, once for each row of the matching _data slot,
// with init() before and cleanup() after each run. Rows and tests can therefore run alone or in a
// different order.
class MoveOutTest : public QObject {
    Q_OBJECT

  private:
    // Owns the register and the recorded messages and beeps. It lives from init() to cleanup(),
    // which is why tests may expect exactly one message or a first beep without clearing anything.
    std::unique_ptr<RegisterFixture> fixture;

    // Contents of the four tables that a move-out or a cancellation may change. Rows are compared
    // as ordered lists, so a changed order counts as a difference too.
    struct RegisterSnapshot {
        QList<QStringList> households, persons, movedOutHouseholds, movedOutPersons;
        // Compares member by member; the language also derives the != used after a successful
        // retry from it.
        bool operator==(const RegisterSnapshot&) const = default;
    };

    // The values are assigned by position and must follow the order of the members above. Call it
    // after seeding, or the seeded rows will show up as a change.
    RegisterSnapshot snapshot() const {
        return {fixture->rows(RegisterTable::Households), fixture->rows(RegisterTable::Persons),
                fixture->rows(RegisterTable::MovedOutHouseholds), fixture->rows(RegisterTable::MovedOutPersons)};
    }

    // Household A-1 with its head 张三 and the member 李四; household B-2 with its head 王五, never touched.
    void seedRegister() {
        // Several checks rest on these counts: three persons in all, so two remain after one is
        // cancelled, and two persons in A-1, which the household record announces in its frame
        // title.
        store::PersonRecord member =
            person(kMemberId, QStringLiteral("李四"), QStringLiteral("A-1"), QStringLiteral("妻子"));
        member.sex = QStringLiteral("女");
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")),
                               {person(kHeadId, QStringLiteral("张三"), QStringLiteral("A-1")), member});
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("王五")),
                               {person(kOtherId, QStringLiteral("王五"), QStringLiteral("B-2"))});
    }

    // Null means that the action could not be triggered, for instance while another screen locks
    // the menus, or that the expected screen did not appear.
    QWidget* openCheck(const QString& entry, const QString& name) {
        if (!triggerAction(entry)) {
            return nullptr;
        }
        return screen(name);
    }

    // The verification screen that opens the record in the cancel or the move-out layout.
    QWidget* openCheck(const RecordKind& kind, bool cancelLayout) {
        return cancelLayout ? openCheck(kind.cancelEntry, kind.cancelCheck)
                            : openCheck(kind.moveOutEntry, kind.moveOutCheck);
    }

    // Types the member's identity card number or A-1 into the verification screen and enters.
    QWidget* openRecord(const RecordKind& kind, bool cancelLayout) {
        // Returns null whenever the record screen does not open. Tests of refused numbers rely on
        // that and then read the message, so a null result is not an error in itself.
        QWidget* check = openCheck(kind, cancelLayout);
        if (check == nullptr) {
            return nullptr;
        }
        // Decided by address, not by content; kind has to be one of the two shared constants.
        if (&kind == &kPerson) {
            type(check, QStringLiteral("Text1"), kMemberId);
        } else {
            type(check, QStringLiteral("Text1"), QStringLiteral("A"));
            type(check, QStringLiteral("Text2"), QStringLiteral("1"));
        }
        // Results of typing and clicking are not checked here. If one fails, the record screen is
        // missing and the caller sees null.
        click(check, QStringLiteral("Command2"));
        return screen(kind.record);
    }

    // The dialog stands alone beside the main window; it beeped, and the record screen and main window wait for it.
    bool dialogBlocks(QWidget* record, QWidget* dialog, int beepsBefore) const {
        // Read beepsBefore before the click that opens the dialog: exactly one further beep is
        // accepted. With 0 before, the count must be 1 now, and it must still be 1 if the same
        // open dialog is checked again.
        return dialog != nullptr && dialog->isWindow() && dialog->parentWidget() == nullptr && dialog->isVisible() &&
               !record->isEnabled() && !mainWindowEnabled() && fixture->beeps() == beepsBefore + 1;
    }

    // Asks the record screen's question, checks the dialog as the operator sees it, and answers "确定".
    void askAndConfirm(QWidget* record, const QString& button, const QString& dialogName, const QString& caption,
                       const QString& question) {
        // A failing QVERIFY or QCOMPARE returns from this helper but not from the test that called
        // it. Callers must look at QTest::currentTestFailed() before they go on to the tables. The
        // beeps are counted first because opening the dialog adds one.
        const int beeps = fixture->beeps();
        QVERIFY(click(record, button));
        QWidget* dialog = screen(dialogName);
        QVERIFY(dialogBlocks(record, dialog, beeps));
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(text(dialog, QStringLiteral("Label1")), question);
        // After this click the operation has run: the dialog pointer must not be used any more on
        // success, since the dialog closes.
        QVERIFY(click(dialog, QStringLiteral("Command1")));
    }

    // Final state shared by all four operations: a notice, the record screen and both possible
    // questions gone, the main window usable and the menus unlocked.
    void expectLeftWithSuccess(const RecordKind& kind, const QString& notice, const QString& status) {
        QCOMPARE(fixture->lastMessage().text, notice);
        QCOMPARE(fixture->lastMessage().title, kNotice);
        QVERIFY(screen(kind.record) == nullptr);
        QVERIFY(screen(kind.moveOutDialog) == nullptr);
        QVERIFY(screen(kind.cancelDialog) == nullptr);
        QVERIFY(mainWindowEnabled());
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        // The status bar keeps the name of the operation here, whereas leaving the record screen
        // without an operation brings back kReady.
        QCOMPARE(statusText(), status);
    }

  private Q_SLOTS:
    // Runs once, before the first init(), so the screens are installed before any test triggers a
    // menu action.
    void initTestCase() { moveout::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // Set before any screen opens, because the move-out layout takes its date from this clock.
        // Tests that move the clock later rely on 2026-12-20 having been shown first.
        fixture->setNow(at(2026, 12, 20));
        seedRegister();
        fixture->login();
    }
    // Destroys the fixture after each row, including a failed one, so nothing that was seeded,
    // typed or left open carries over.
    void cleanup() { fixture.reset(); }

    void verificationScreenLocksMenusAndCancelRestores_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("prompt");
        // Not the same text as the caption when cancelling: the window says 注销人口 while the status
        // bar says 人口注销. For a move-out the two agree.
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("serialLength");  // 0: one box for an identity card number
        QTest::newRow("frmqcr") << "chupeople"
                                << "frmqcr"
                                << "迁出人口"
                                << "迁出人口验证"
                                << "·输入正确身份证号才能进入迁出人口页面"
                                << "请输入身份证号："
                                << "迁出人口" << 0;
        QTest::newRow("frmzxr") << "peoplezx"
                                << "frmzxr"
                                << "注销人口"
                                << "注销人口验证"
                                << "·输入正确身份证号才能进入注销人口页面"
                                << "请输入身份证号："
                                << "人口注销" << 0;
        QTest::newRow("frmqch") << "chuhome"
                                << "frmqch"
                                << "迁出户口"
                                << "迁出户口验证"
                                << "·输入正确户号才能进入迁出户口页面"
                                << "请输入户号："
                                << "迁出户口" << 10;
        QTest::newRow("frmzxh") << "homezx"
                                << "frmzxh"
                                << "注销户口"
                                << "注销户口验证"
                                << "·输入正确户号才能进入注销户口页面"
                                << "请输入户号："
                                << "户口注销" << 10;
    }

    void verificationScreenLocksMenusAndCancelRestores() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(QString, hint);
        QFETCH(QString, prompt);
        QFETCH(QString, status);
        QFETCH(int, serialLength);
        // Opens through the menu because the menu lock and the status text belong to that path.
        QWidget* check = openCheck(entry, name);
        QVERIFY(check != nullptr);
        QCOMPARE(check->windowTitle(), caption);
        QCOMPARE(text(check, QStringLiteral("Label3")), heading);
        QCOMPARE(text(check, QStringLiteral("Label4")), hint);
        QCOMPARE(text(check, QStringLiteral("Label1")), prompt);
        QCOMPARE(text(check, QStringLiteral("Command1")), QStringLiteral("取消"));
        QCOMPARE(text(check, QStringLiteral("Command2")), QStringLiteral("进入"));
        // A person screen has one box of 22 characters, which leaves room for blanks around an
        // 18-character number. A household screen has a prefix of 3 and a serial part of 10.
        QCOMPARE(characterLimit(control<QLineEdit>(check, QStringLiteral("Text1"))), serialLength == 0 ? 22 : 3);
        if (serialLength != 0) {
            QCOMPARE(text(check, QStringLiteral("Label2")), QStringLiteral("-"));
            QCOMPARE(characterLimit(control<QLineEdit>(check, QStringLiteral("Text2"))), serialLength);
        }
        QCOMPARE(focusedControl(check), QStringLiteral("Text1"));
        // guanli stands for the locked menus; it must stay unavailable for as long as a
        // verification or record screen is open.
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(statusText(), status);

        // Command1 leaves without looking anything up, which undoes both the menu lock and the
        // status text.
        QVERIFY(click(check, QStringLiteral("Command1")));
        QVERIFY(screen(name) == nullptr);
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(statusText(), kReady);
    }

    // Keeps the refusal rows short. The values must be streamed in the order of the columns added
    // below. It stands among the slots but takes parameters, so Qt Test does not run it as a test.
    static void addRefusal(const char* row, const QString& entry, const QString& name, const QStringList& typed,
                           const QString& message, const QString& title) {
        QTest::newRow(row) << entry << name << typed << message << title;
    }

    // One typed part is an identity card number; two are the prefix and serial part of a household number.
    void typedNumberRefused_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        const QString chupeople = QStringLiteral("chupeople");
        const QString peoplezx = QStringLiteral("peoplezx");
        const QString chuhome = QStringLiteral("chuhome");
        const QString homezx = QStringLiteral("homezx");
        const QString frmqcr = QStringLiteral("frmqcr");
        const QString frmzxr = QStringLiteral("frmzxr");
        const QString frmqch = QStringLiteral("frmqch");
        const QString frmzxh = QStringLiteral("frmzxh");
        const QString unknownPerson = QStringLiteral("无此身份证号，请重新输入");
        const QString unknownHousehold = QStringLiteral("无此户号，请重新输入");
        const QString missing = QStringLiteral("户号未输入或格式不正确");
        // An entirely empty box gets a request to enter a number. Blanks do not count as empty, as
        // the "blanks only" row shows: they are looked up and found unknown.
        addRefusal("move-out, nothing typed", chupeople, frmqcr, {""}, QStringLiteral("请输入要迁出人员的身份证号"),
                   kWarning);
        addRefusal("cancel, nothing typed", peoplezx, frmzxr, {""}, QStringLiteral("请输入要注销人员的身份证号"),
                   kWarning);
        // Blanks around the number are removed before the lookup; otherwise this would be answered
        // as an unknown person and not as a head.
        addRefusal("move-out, head", chupeople, frmqcr, {" " + kHeadId + " "},
                   QStringLiteral("此人为户主，不能迁出，请注销此户籍后办理新户"), kWarning);
        addRefusal("cancel, head", peoplezx, frmzxr, {kHeadId},
                   QStringLiteral("此人为户主，不能注销，请注销此户籍后办理新户"), kWarning);
        addRefusal("move-out, unknown person", chupeople, frmqcr, {"999"}, unknownPerson, kAppTitle);
        addRefusal("cancel, unknown person", peoplezx, frmzxr, {"999"}, unknownPerson, kAppTitle);
        addRefusal("move-out, blanks only", chupeople, frmqcr, {"   "}, unknownPerson, kAppTitle);
        // Quotes are ordinary characters of the typed text. The result must be the plain "unknown"
        // message, neither a database error nor a match with somebody else's row.
        addRefusal("cancel, quotes", peoplezx, frmzxr, {"x' OR '1'='1"}, unknownPerson, kAppTitle);
        // Both parts must be non-empty before a lookup takes place. One message covers a missing
        // prefix and a missing serial, in both layouts.
        addRefusal("move-out, no prefix", chuhome, frmqch, {"", "1"}, missing, kWarning);
        addRefusal("move-out, no serial", chuhome, frmqch, {"A", ""}, missing, kWarning);
        addRefusal("cancel, no prefix", homezx, frmzxh, {"", "1"}, missing, kWarning);
        addRefusal("cancel, no serial", homezx, frmzxh, {"A", ""}, missing, kWarning);
        addRefusal("move-out, unknown household", chuhome, frmqch, {"A", "9"}, unknownHousehold, kAppTitle);
        addRefusal("cancel, unknown household", homezx, frmzxh, {"A", "9"}, unknownHousehold, kAppTitle);
        // Two blanks are not "nothing typed", so the missing-number message does not apply; the
        // serial is trimmed to nothing and A- is looked up, which no household has.
        addRefusal("serial of blanks is looked up empty", chuhome, frmqch, {"A", "  "}, unknownHousehold, kAppTitle);
        // Trimming touches the ends only. "1 1" stays as it is, so A-1 must not be found.
        addRefusal("blanks inside count", homezx, frmzxh, {"A", "1 1"}, unknownHousehold, kAppTitle);
    }

    void typedNumberRefused() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // Taken before the screen opens, so it also covers changes made by merely opening it.
        const RegisterSnapshot before = snapshot();
        QWidget* check = openCheck(entry, name);
        QVERIFY(typeParts(check, typed));
        QVERIFY(click(check, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, title);
        // The same screen object must still be there; closing it and opening a new one would not
        // satisfy this.
        QCOMPARE(screen(name), check);
        QVERIFY(screen(QStringLiteral("frmqcren")) == nullptr && screen(QStringLiteral("frmqchu")) == nullptr);
        // A refused number is cleared from all boxes and the focus returns to the first, ready for
        // another try. Compare the unreadable register below, where the typed text stays.
        for (int part = 0; part < typed.size(); ++part) {
            QCOMPARE(text(check, kCheckBoxes[part]), QString());
        }
        QCOMPARE(focusedControl(check), QStringLiteral("Text1"));
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QVERIFY(snapshot() == before);
    }

    // A register that cannot be read: the check says so, and the screen stays with what was typed.
    void unreadableRegisterDuringTheCheck_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("frmqcr") << "chupeople"
                                << "frmqcr" << QStringList{kMemberId};
        QTest::newRow("frmzxr") << "peoplezx"
                                << "frmzxr" << QStringList{kMemberId};
        QTest::newRow("frmqch") << "chuhome"
                                << "frmqch" << QStringList{"A", "1"};
        QTest::newRow("frmzxh") << "homezx"
                                << "frmzxh" << QStringList{"A", "1"};
    }

    void unreadableRegisterDuringTheCheck() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QStringList, typed);
        // The screen has to be open before the register is lost, so that the failure falls in the
        // check itself.
        QWidget* check = openCheck(entry, name);
        QVERIFY(check != nullptr);
        QVERIFY(typeParts(check, typed));
        // Remembered and not spelled out, because the text differs for each of the four screens.
        const QString status = statusText();
        fixture->loseRegister();
        QVERIFY(click(check, QStringLiteral("Command2")));
        // Exactly one message: a failed read must not also be reported as an unknown number.
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, kWarning);
        QVERIFY(fixture->lastMessage().text.contains(QStringLiteral("数据库")));
        QCOMPARE(screen(name), check);
        for (int part = 0; part < typed.size(); ++part) {
            // Nothing was wrong with the number, so it stays in the boxes and the operator can
            // press the button again.
            QCOMPARE(text(check, kCheckBoxes[part]), typed[part]);
        }
        QVERIFY(screen(QStringLiteral("frmqcren")) == nullptr && screen(QStringLiteral("frmqchu")) == nullptr);
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(statusText(), status);
    }

    void householdNumberIsTrimmed_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("number");
        // " A " and "  1 " are trimmed separately and then joined with a hyphen, giving A-1. The
        // prefix with its blanks is three characters long and just fits its box.
        QTest::newRow("blanks around both parts") << "chuhome"
                                                  << "frmqch"
                                                  << " A "
                                                  << "  1 "
                                                  << "A-1";
        // Typed as b and 2, found as B-2. The record screen shows the number as the register
        // stores it, not as it was typed.
        QTest::newRow("other letter case") << "homezx"
                                           << "frmzxh"
                                           << "b"
                                           << "2"
                                           << "B-2";
        // Three blanks pass the check for a missing prefix and are trimmed to nothing afterwards,
        // so -7 is looked up. An empty prefix would have been refused.
        QTest::newRow("prefix of blanks only") << "chuhome"
                                               << "frmqch"
                                               << "   "
                                               << "7"
                                               << "-7";
    }

    void householdNumberIsTrimmed() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        QFETCH(QString, serial);
        QFETCH(QString, number);
        // Needed by the row with the blank prefix; the other rows find their household among the
        // usual seed.
        fixture->seedHousehold(household(QStringLiteral("-7"), QStringLiteral("赵六")));
        QWidget* check = openCheck(entry, name);
        QVERIFY(type(check, QStringLiteral("Text1"), prefix));
        QVERIFY(type(check, QStringLiteral("Text2"), serial));
        QVERIFY(click(check, QStringLiteral("Command2")));
        // An accepted number closes the verification screen before the record is examined.
        QVERIFY(screen(name) == nullptr);
        QWidget* record = screen(QStringLiteral("frmqchu"));
        QVERIFY(record != nullptr);
        QCOMPARE(text(record, QStringLiteral("Label3")), number);
        QVERIFY(fixture->messages().isEmpty());
    }

    void alreadyMovedOutClosesVerificationKeepingStatus_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::newRow("person") << "person"
                                << "此人已迁出，要查询此人信息请使用查询菜单中的相应功能"
                                << "迁出人口";
        QTest::newRow("household") << "household"
                                   << "此户已迁出，要查询此户信息请使用查询菜单中的相应功能"
                                   << "迁出户口";
    }

    void alreadyMovedOutClosesVerificationKeepingStatus() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, status);
        // Both move-outs are seeded for either row, as each kind looks at its own. The snapshot
        // has to come after them.
        fixture->seedMovedOutPerson(kMemberMovedOut);
        fixture->seedMovedOutHousehold(kHouseholdMovedOut);
        const RegisterSnapshot before = snapshot();
        const RecordKind& k = kindNamed(kind);
        // Null here means that the number was found but the record was withheld, which the message
        // below confirms.
        QVERIFY(openRecord(k, false) == nullptr);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, kWarning);
        // Unlike the other refusals this one closes the verification screen and unlocks the menus,
        // yet the status bar keeps the name of the operation and does not go back to kReady.
        QVERIFY(screen(k.moveOutCheck) == nullptr);
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(statusText(), status);
        QVERIFY(snapshot() == before);
    }

    void personRecordShowsTheRow_data() {
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<QStringList>("parts");
        // The stored birth date is cut into four characters for the year, two for the month and
        // the rest for the day. 1982022 gives 1982, 02 and 2, while 19821123 gives 1982, 11 and
        // 23.
        QTest::newRow("day below ten") << "1982022" << QStringList{"1982", "02", "2"};
        QTest::newRow("two-digit day") << "19821123" << QStringList{"1982", "11", "23"};
    }

    void personRecordShowsTheRow() {
        QFETCH(QString, birthDate);
        QFETCH(QStringList, parts);
        // The name holds both kinds of quotes and the occupation holds tags. They have to reach
        // the labels unchanged, neither altered by the database nor stripped.
        store::PersonRecord p = person(QStringLiteral("330101199001017777"), QStringLiteral("周\"小'七"),
                                       QStringLiteral("B-2"), QStringLiteral("子"));
        p.sex = QStringLiteral("男");
        p.birthDate = birthDate;
        p.birthPlace = QStringLiteral("杭州");
        p.ethnicGroup = QStringLiteral("回族");
        p.nativePlace = QStringLiteral("浙江");
        p.education = QStringLiteral("大专");
        p.maritalStatus = QStringLiteral("未婚");
        p.occupation = QStringLiteral("<b>工程师</b>");
        p.employer = QStringLiteral("某某公司");
        p.moveInDate = QStringLiteral("2025-3-4");
        p.moveInFrom = QStringLiteral("上海");
        fixture->seedPerson(p);
        QWidget* check = openCheck(QStringLiteral("chupeople"), QStringLiteral("frmqcr"));
        // Two blanks before and one after the 18 characters make 21, within the limit of 22, so
        // the typed text is not cut before it is trimmed.
        QVERIFY(type(check, QStringLiteral("Text1"), QStringLiteral("  330101199001017777 ")));
        QVERIFY(click(check, QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("frmqcr")) == nullptr);
        QWidget* record = screen(QStringLiteral("frmqcren"));
        QVERIFY(record != nullptr);
        // The record's parent is the MDI subwindow, and it is that subwindow which must be
        // maximized.
        QVERIFY(qobject_cast<QMdiSubWindow*>(record->parentWidget())->isMaximized());
        QCOMPARE(record->windowTitle(), QStringLiteral("迁出人口"));
        // Pairs each label with its expected text. The birth date takes up three labels, and
        // Label26 does not come from the row at all: it is today's date on the fixture's clock.
        const QList<std::pair<const char*, QString>> shown = {
            {"Label2", "B-2"},     {"Label38", p.name},       {"Label3", "子"},        {"Label39", p.idNumber},
            {"Label4", "男"},      {"Label8", "回族"},        {"Label29", "浙江"},     {"Label30", parts[0]},
            {"Label31", parts[1]}, {"Label36", parts[2]},     {"Label34", "杭州"},     {"Label41", "大专"},
            {"Label6", "未婚"},    {"Label40", p.occupation}, {"Label43", "某某公司"}, {"Label23", "2025-3-4"},
            {"Label28", "上海"},   {"Label26", "2026-12-20"}};
        for (const auto& [name, value] : shown) {
            QCOMPARE(text(record, QLatin1String(name)), value);
        }
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        // The menus stay locked and the status text is carried over from the verification screen
        // while the record is open.
        QCOMPARE(statusText(), QStringLiteral("迁出人口"));
    }

    void householdRecordShowsTheRow_data() {
        QTest::addColumn<QString>("moveInDate");
        QTest::addColumn<QString>("moveInFrom");
        QTest::addColumn<bool>("movedIn");
        // A household counts as moved in only if both the date and the origin are present; either
        // one alone is treated like neither.
        QTest::newRow("moved in") << "2024-6-7"
                                  << "南京" << true;
        QTest::newRow("date only") << "2024-6-7"
                                   << "" << false;
        QTest::newRow("origin only") << ""
                                     << "南京" << false;
        QTest::newRow("neither") << ""
                                 << "" << false;
    }

    void householdRecordShowsTheRow() {
        QFETCH(QString, moveInDate);
        QFETCH(QString, moveInFrom);
        QFETCH(bool, movedIn);
        store::HouseholdRecord h = household(QStringLiteral("C-3"), QStringLiteral("孙'八"));
        h.category = QStringLiteral("农业户口");
        h.address = QStringLiteral("成都市\"锦江区\"");
        h.registrationDate = QStringLiteral("2023-1-2");
        h.moveInDate = moveInDate;
        h.moveInFrom = moveInFrom;
        fixture->seedHousehold(h);
        // Both layouts are checked against the same row, since the fields read from the register
        // must not depend on what the operator came to do.
        for (bool cancelLayout : {false, true}) {
            QWidget* check = cancelLayout ? openCheck(QStringLiteral("homezx"), QStringLiteral("frmzxh"))
                                          : openCheck(QStringLiteral("chuhome"), QStringLiteral("frmqch"));
            QVERIFY(type(check, QStringLiteral("Text1"), QStringLiteral("C")));
            QVERIFY(type(check, QStringLiteral("Text2"), QStringLiteral("3")));
            QVERIFY(click(check, QStringLiteral("Command2")));
            QWidget* record = screen(QStringLiteral("frmqchu"));
            QVERIFY(record != nullptr);
            QVERIFY(qobject_cast<QMdiSubWindow*>(record->parentWidget())->isMaximized());
            const QList<std::pair<const char*, QString>> shown = {
                {"Label3", "C-3"},      {"Label7", "2023-1-2"}, {"Label11", "农业户口"}, {"Label16", h.headName},
                {"Label17", h.address}, {"Label9", moveInDate}, {"Label18", moveInFrom}};
            for (const auto& [name, value] : shown) {
                QCOMPARE(text(record, QLatin1String(name)), value);
            }
            // Option3 and Option4 display a state and are not a choice: the one that applies is
            // checked and enabled, the other is disabled and cannot be picked.
            QCOMPARE(checked(record, QStringLiteral("Option3")), movedIn);
            QCOMPARE(enabled(record, QStringLiteral("Option3")), movedIn);
            QCOMPARE(checked(record, QStringLiteral("Option4")), !movedIn);
            QCOMPARE(enabled(record, QStringLiteral("Option4")), !movedIn);
            // The record has to be left before the next round, or the locked menus would prevent
            // the other verification screen from opening. The closing button differs between the
            // layouts.
            QVERIFY(click(record, cancelLayout ? QStringLiteral("Command2") : QStringLiteral("Command1")));
        }
    }

    // The four combinations of kind and layout, also used by the tests for leaving the screen and
    // for declining a question.
    void recordLayouts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cancelLayout");
        QTest::newRow("person, move-out") << "person" << false;
        QTest::newRow("person, cancel") << "person" << true;
        QTest::newRow("household, move-out") << "household" << false;
        QTest::newRow("household, cancel") << "household" << true;
    }

    void recordLayouts() {
        QFETCH(QString, kind);
        QFETCH(bool, cancelLayout);
        const RecordKind& k = kindNamed(kind);
        QWidget* record = openRecord(k, cancelLayout);
        QVERIFY(record != nullptr);
        // The two lists mirror each other: what one layout offers, the other must hide. A control
        // added for one layout belongs in the matching list.
        const QStringList moveOutOnly = {k.moveOutButton, QStringLiteral("Command1"), k.destinationBox};
        const QStringList cancelOnly = {QStringLiteral("Command2"), QStringLiteral("Command3"), k.destinationDisplay,
                                        k.movedOutFrame};
        for (const QString& name : moveOutOnly) {
            // Hidden is not enough: a control of the other layout must also be disabled in its own
            // right. The name is passed as the failure text, since the loop would not show which
            // control failed.
            QVERIFY2(cancelLayout ? hidden(record, name) && !enabled(record, name) : visibleAndEnabled(record, name),
                     qPrintable(name));
        }
        for (const QString& name : cancelOnly) {
            QVERIFY2(cancelLayout ? visibleAndEnabled(record, name) : hidden(record, name) && !enabled(record, name),
                     qPrintable(name));
        }
        QCOMPARE(hidden(record, k.requiredMark), cancelLayout);
        QCOMPARE(text(record, k.requiredMark), QStringLiteral("*"));
        QCOMPARE(characterLimit(control<QLineEdit>(record, k.destinationBox)), 150);
        // Display and box share one rectangle, so switching the layout exchanges them without
        // moving anything else.
        QCOMPARE(control<QWidget>(record, k.destinationDisplay)->geometry(),
                 control<QWidget>(record, k.destinationBox)->geometry());
        // Option1 stands for registered and Option2 for moved out. Nothing has been moved out in
        // this seed, so Option1 applies in both layouts.
        QVERIFY(checked(record, QStringLiteral("Option1")) && enabled(record, QStringLiteral("Option1")));
        QVERIFY(!checked(record, QStringLiteral("Option2")) && !enabled(record, QStringLiteral("Option2")));
        // Without an earlier move-out the cancel layout has no date to show, while the move-out
        // layout shows the date that will be stored.
        QCOMPARE(text(record, k.dateLabel), cancelLayout ? QString() : QStringLiteral("2026-12-20"));
        QCOMPARE(text(record, k.destinationDisplay), QString());
        const QString moveOutCaption = &k == &kPerson ? QStringLiteral("迁出人口") : QStringLiteral("迁出户口");
        const QString cancelCaption = &k == &kPerson ? QStringLiteral("注销人口") : QStringLiteral("注销户口");
        QCOMPARE(record->windowTitle(), cancelLayout ? cancelCaption : moveOutCaption);
    }

    void leavingTheRecordScreenRestoresMenus_data() { recordLayouts_data(); }

    void leavingTheRecordScreenRestoresMenus() {
        QFETCH(QString, kind);
        QFETCH(bool, cancelLayout);
        const RecordKind& k = kindNamed(kind);
        QWidget* record = openRecord(k, cancelLayout);
        QVERIFY(record != nullptr);
        // click() has to fail on the other layout's closing button, which is hidden and disabled;
        // the right one on the next line then works.
        QVERIFY(!click(record, cancelLayout ? QStringLiteral("Command1") : QStringLiteral("Command2")));
        QVERIFY(click(record, cancelLayout ? QStringLiteral("Command2") : QStringLiteral("Command1")));
        QVERIFY(screen(k.record) == nullptr);
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(statusText(), kReady);
    }

    void movingAPersonOutFlagsTheRowAndRecordsTheDateShown() {
        QWidget* record = openRecord(kPerson, false);
        QVERIFY(record != nullptr);
        // The clock passes midnight while the record is open. The stored date must still be the
        // 2026-12-20 on the screen, not 2026-12-21.
        fixture->setNow(at(2026, 12, 21));
        // Blanks at the ends are dropped on saving, quotes inside are kept; the expected row below
        // shows both.
        QVERIFY(type(record, QStringLiteral("Text8"), QStringLiteral("  上海 'x' \"y\"  ")));
        askAndConfirm(record, QStringLiteral("Command5"), QStringLiteral("ts2"), QStringLiteral("迁出人口"),
                      QStringLiteral("确实要迁出此人吗？"));
        // The helper's own failure does not end this test, and the tables would then be examined
        // after an operation that may not have run.
        if (QTest::currentTestFailed()) {
            return;
        }

        const auto movedOut = fixture->rows(RegisterTable::MovedOutPersons);
        QCOMPARE(movedOut, (QList<QStringList>{{"2026-12-20", "上海 'x' \"y\"", "李四", kMemberId, "A-1"}}));
        const auto persons = fixture->rows(RegisterTable::Persons);
        // A single move-out keeps the person's row, so all three are still there.
        QCOMPARE(persons.size(), 3);
        for (const QStringList& row : persons) {
            // Column 15 is the moved-out flag: 是 for the person who left, empty for the other two.
            QCOMPARE(row[15], row[1] == kMemberId ? QStringLiteral("是") : QString());
        }
        expectLeftWithSuccess(kPerson, QStringLiteral("已经成功将此人迁出，仍可以查询到此人信息，但无法修改信息"),
                              QStringLiteral("迁出人口"));

        // Moved out now, so a second move-out is refused.
        QVERIFY(openRecord(kPerson, false) == nullptr);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("此人已迁出，要查询此人信息请使用查询菜单中的相应功能"));
    }

    void movingAHouseholdOutDeletesItsPersons() {
        // 李四 moved out singly before; her 人迁出表 row stays with the household's move-out.
        fixture->seedMovedOutPerson(kMemberMovedOut);
        // Saved beforehand, so that the other household's persons can be compared in full and not
        // just counted.
        const auto otherHousehold = rowsWith(fixture->rows(RegisterTable::Persons), 12, QStringLiteral("B-2"));
        QWidget* record = openRecord(kHousehold, false);
        QVERIFY(record != nullptr);
        // As for a person, the date shown when the record was opened is what must be stored, not
        // the later one.
        fixture->setNow(at(2026, 12, 22));
        QVERIFY(type(record, QStringLiteral("Text4"), QStringLiteral(" 深圳\"南山\" ")));
        askAndConfirm(record, QStringLiteral("Command4"), QStringLiteral("ts4"), QStringLiteral("迁出户口"),
                      QStringLiteral("迁出户口后会删除此户中所有人员信息，继续吗？"));
        if (QTest::currentTestFailed()) {
            return;
        }

        // Both persons of A-1 are deleted, including the one who had moved out before; B-2 is left
        // exactly as it was.
        QCOMPARE(fixture->rows(RegisterTable::Persons), otherHousehold);
        // Moving the household out adds no row for its persons: the single earlier row is still
        // the only one.
        QCOMPARE(fixture->rows(RegisterTable::MovedOutPersons),
                 (QList<QStringList>{{"2026-1-5", "天津", "李四", kMemberId, "A-1"}}));
        QCOMPARE(fixture->rows(RegisterTable::MovedOutHouseholds),
                 (QList<QStringList>{{"2026-12-20", "深圳\"南山\"", "A-1", "张三"}}));
        const auto households = fixture->rows(RegisterTable::Households);
        // Column 7 is the moved-out flag of a household. The household row itself stays, unlike
        // its persons' rows. If it were missing, value(0) would give an empty list and the
        // comparison would fail without a crash.
        QCOMPARE(rowsWith(households, 2, QStringLiteral("A-1")).value(0).value(7), QStringLiteral("是"));
        QCOMPARE(rowsWith(households, 2, QStringLiteral("B-2")).value(0).value(7), QString());
        expectLeftWithSuccess(kHousehold, QStringLiteral("已经成功将此户迁出，仍可以查询到此户信息，但无法修改信息"),
                              QStringLiteral("迁出户口"));

        // Its former members are no longer found by the person screens, not even 李四 with her 人迁出表 row.
        for (bool cancelLayout : {false, true}) {
            // An unknown number leaves the verification screen open, so it is closed below before
            // the next round can use the menu.
            QVERIFY(openRecord(kPerson, cancelLayout) == nullptr);
            QCOMPARE(fixture->lastMessage().text, QStringLiteral("无此身份证号，请重新输入"));
            QVERIFY(
                click(screen(cancelLayout ? kPerson.cancelCheck : kPerson.moveOutCheck), QStringLiteral("Command1")));
        }
    }

    void personRegisteredAgainIsNotMovedOut() {
        // 李四 moved out singly, then household A-1 left; she is registered again in B-2 and her old
        // 人迁出表 row stays behind.
        fixture->seedMovedOutPerson(kMemberMovedOut);
        // Here the move-out is just a step towards the situation to be tested, so the wording and
        // blocking of the question are not checked again.
        QWidget* record = openRecord(kHousehold, false);
        QVERIFY(type(record, QStringLiteral("Text4"), QStringLiteral("深圳")));
        QVERIFY(click(record, QStringLiteral("Command4")));
        QVERIFY(click(screen(QStringLiteral("ts4")), QStringLiteral("Command1")));
        // The old registration must really be gone, or the next line would add a second row with
        // the same number.
        QVERIFY(rowsWith(fixture->rows(RegisterTable::Persons), 1, kMemberId).isEmpty());
        fixture->seedPerson(person(kMemberId, QStringLiteral("李四"), QStringLiteral("B-2"), QStringLiteral("妻子")));

        record = openRecord(kPerson, true);
        QVERIFY(record != nullptr);
        // A leftover row in the move-out table does not make somebody moved out. The fresh
        // registration carries no such mark, so the old date and destination must stay empty too.
        QVERIFY(checked(record, QStringLiteral("Option1")));
        QCOMPARE(text(record, QStringLiteral("Label26")), QString());
        QCOMPARE(text(record, QStringLiteral("Label33")), QString());
        // Leaves the cancel layout without cancelling; the person is still needed for the move-out
        // that follows.
        QVERIFY(click(record, QStringLiteral("Command2")));

        // A date of its own for the second move-out, so that the display at the end can be told
        // from the one of 2026-1-5.
        fixture->setNow(at(2026, 12, 23));
        record = openRecord(kPerson, false);
        QVERIFY(record != nullptr);
        QCOMPARE(text(record, QStringLiteral("Label2")), QStringLiteral("B-2"));
        QVERIFY(type(record, QStringLiteral("Text8"), QStringLiteral("西安")));
        QVERIFY(click(record, QStringLiteral("Command5")));
        QVERIFY(click(screen(QStringLiteral("ts2")), QStringLiteral("Command1")));
        // The second move-out adds a row and does not replace the old one.
        QCOMPARE(rowsWith(fixture->rows(RegisterTable::MovedOutPersons), 3, kMemberId).size(), 2);

        // The display shows the latest move-out.
        record = openRecord(kPerson, true);
        QVERIFY(record != nullptr);
        QVERIFY(checked(record, QStringLiteral("Option2")));
        QCOMPARE(text(record, QStringLiteral("Label26")), QStringLiteral("2026-12-23"));
        QCOMPARE(text(record, QStringLiteral("Label33")), QStringLiteral("西安"));
    }

    void cancellingAPerson_data() {
        QTest::addColumn<bool>("movedOut");
        // Somebody who has moved out can no longer be moved out again, but can still be cancelled;
        // both starting states must end in the same tables.
        QTest::newRow("registered") << false;
        QTest::newRow("moved out") << true;
    }

    void cancellingAPerson() {
        QFETCH(bool, movedOut);
        if (movedOut) {
            // The apostrophe in the destination has to survive the way from the table to the
            // display.
            fixture->seedMovedOutPerson({QStringLiteral("2026-1-5"), QStringLiteral("天津'港'"), QStringLiteral("李四"),
                                         kMemberId, QStringLiteral("A-1")});
        }
        QWidget* record = openRecord(kPerson, true);
        QVERIFY(record != nullptr);
        // The current state is checked and enabled, the other is neither, so all four values
        // follow from movedOut.
        QCOMPARE(checked(record, QStringLiteral("Option1")), !movedOut);
        QCOMPARE(enabled(record, QStringLiteral("Option1")), !movedOut);
        QCOMPARE(checked(record, QStringLiteral("Option2")), movedOut);
        QCOMPARE(enabled(record, QStringLiteral("Option2")), movedOut);
        QCOMPARE(text(record, QStringLiteral("Label26")), movedOut ? QStringLiteral("2026-1-5") : QString());
        QCOMPARE(text(record, QStringLiteral("Label33")), movedOut ? QStringLiteral("天津'港'") : QString());

        askAndConfirm(record, QStringLiteral("Command3"), QStringLiteral("ts3"), QStringLiteral("注销人口"),
                      QStringLiteral("确实要注销此人吗？"));
        if (QTest::currentTestFailed()) {
            return;
        }

        const auto persons = fixture->rows(RegisterTable::Persons);
        // Three seeded persons less the cancelled one.
        QCOMPARE(persons.size(), 2);
        QVERIFY(rowsWith(persons, 1, kMemberId).isEmpty());
        // Cancelling also removes the move-out row if there was one; with movedOut false the table
        // was empty from the start.
        QVERIFY(fixture->rows(RegisterTable::MovedOutPersons).isEmpty());
        expectLeftWithSuccess(kPerson, QStringLiteral("已经成功将此人注销"), QStringLiteral("人口注销"));

        // After a cancellation the number is unknown. The "already moved out" answer would mean
        // that some of the record had been left behind.
        QVERIFY(openRecord(kPerson, false) == nullptr);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("无此身份证号，请重新输入"));
    }

    void cancellingAHousehold_data() { cancellingAPerson_data(); }

    void cancellingAHousehold() {
        QFETCH(bool, movedOut);
        // One earlier move-out in each household: the row of A-1 must disappear with it, the row
        // of B-2 must stay.
        fixture->seedMovedOutPerson(kMemberMovedOut);
        fixture->seedMovedOutPerson({QStringLiteral("2026-1-6"), QStringLiteral("天津"), QStringLiteral("王五"),
                                     kOtherId, QStringLiteral("B-2")});
        if (movedOut) {
            fixture->seedMovedOutHousehold(kHouseholdMovedOut);
        }
        // The expected end state is taken from the rows of B-2 before anything is cancelled;
        // afterwards the tables must hold these rows and no others.
        const auto otherHousehold = rowsWith(fixture->rows(RegisterTable::Households), 2, QStringLiteral("B-2"));
        const auto otherPersons = rowsWith(fixture->rows(RegisterTable::Persons), 12, QStringLiteral("B-2"));
        const auto otherMovedOut = rowsWith(fixture->rows(RegisterTable::MovedOutPersons), 4, QStringLiteral("B-2"));
        QWidget* record = openRecord(kHousehold, true);
        QVERIFY(record != nullptr);
        // The state shown is the household's own. A member who moved out singly does not make the
        // household moved out, as the row with movedOut false shows.
        QCOMPARE(checked(record, QStringLiteral("Option2")), movedOut);
        QCOMPARE(enabled(record, QStringLiteral("Option1")), !movedOut);
        QCOMPARE(text(record, QStringLiteral("Label13")), movedOut ? QStringLiteral("2026-2-6") : QString());
        QCOMPARE(text(record, QStringLiteral("Label19")), movedOut ? QStringLiteral("重庆") : QString());

        askAndConfirm(record, QStringLiteral("Command3"), QStringLiteral("ts5"), QStringLiteral("注销户口"),
                      QStringLiteral("户口注销后，其中的人员信息将全部删除，继续吗？"));
        if (QTest::currentTestFailed()) {
            return;
        }

        QCOMPARE(fixture->rows(RegisterTable::Households), otherHousehold);
        QCOMPARE(fixture->rows(RegisterTable::Persons), otherPersons);
        QCOMPARE(fixture->rows(RegisterTable::MovedOutPersons), otherMovedOut);
        // Empty in both rows: the household's move-out is deleted, or was never there.
        QVERIFY(fixture->rows(RegisterTable::MovedOutHouseholds).isEmpty());
        expectLeftWithSuccess(kHousehold, QStringLiteral("已经成功将此户籍注销"), QStringLiteral("户口注销"));
    }

    void destinationIsRequiredButBlanksPass_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("person") << "person";
        QTest::newRow("household") << "household";
    }

    void destinationIsRequiredButBlanksPass() {
        QFETCH(QString, kind);
        const RecordKind& k = kindNamed(kind);
        const RegisterSnapshot before = snapshot();
        QWidget* record = openRecord(k, false);
        QVERIFY(record != nullptr);
        // The box is still untouched, so the click must end in a message with the focus on the
        // box, before any question is asked.
        QVERIFY(click(record, k.moveOutButton));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("请输入迁出到何地"));
        QCOMPARE(fixture->lastMessage().title, kWarning);
        QCOMPARE(focusedControl(record), k.destinationBox);
        QVERIFY(screen(k.moveOutDialog) == nullptr);
        // No beep, since beeping belongs to opening a question. The check further down counts from
        // this 0.
        QCOMPARE(fixture->beeps(), 0);
        QVERIFY(record->isEnabled());
        // Refusing the empty destination must not have written anything.
        QVERIFY(snapshot() == before);

        // The requirement is tested on the text as typed, so three blanks pass; trimming comes
        // later, and the destination is stored empty.
        QVERIFY(type(record, k.destinationBox, QStringLiteral("   ")));
        QVERIFY(click(record, k.moveOutButton));
        QWidget* dialog = screen(k.moveOutDialog);
        QVERIFY(dialogBlocks(record, dialog, 0));
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        const auto rows =
            fixture->rows(&k == &kPerson ? RegisterTable::MovedOutPersons : RegisterTable::MovedOutHouseholds);
        QCOMPARE(rows.size(), 1);
        // Column 1 is the destination in both move-out tables, so one check does for either kind.
        QCOMPARE(rows[0][1], QString());
    }

    void decliningKeepsTheRecordScreen_data() { recordLayouts_data(); }

    void decliningKeepsTheRecordScreen() {
        QFETCH(QString, kind);
        QFETCH(bool, cancelLayout);
        const RecordKind& k = kindNamed(kind);
        const RegisterSnapshot before = snapshot();
        QWidget* record = openRecord(k, cancelLayout);
        QVERIFY(record != nullptr);
        const QString button = cancelLayout ? QStringLiteral("Command3") : k.moveOutButton;
        const QString dialogName = cancelLayout ? k.cancelDialog : k.moveOutDialog;
        // The move-out question is not asked without a destination, so one is typed first. The
        // cancel layout has no such box to fill.
        if (!cancelLayout) {
            QVERIFY(type(record, k.destinationBox, QStringLiteral("广州")));
        }
        // Two rounds show that a declined question can be asked again. The round number doubles as
        // the beeps so far: 0 before the first question, 1 before the second.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(click(record, button));
            QWidget* dialog = screen(dialogName);
            QVERIFY(dialogBlocks(record, dialog, round));
            // Closed by the window system, the question stays: only its buttons answer it.
            QVERIFY(!dialog->close());
            QCOMPARE(screen(dialogName), dialog);
            // The refused close must change nothing: same dialog, same blocking and no additional
            // beep.
            QVERIFY(dialogBlocks(record, dialog, round));
            QVERIFY(click(dialog, QStringLiteral("Command2")));
            QVERIFY(screen(dialogName) == nullptr);
            QCOMPARE(screen(k.record), record);
            QVERIFY(record->isEnabled());
            QVERIFY(mainWindowEnabled());
            // The record is still open, so the menus remain locked although the main window itself
            // is usable again.
            QVERIFY(!actionEnabled(QStringLiteral("guanli")));
            if (!cancelLayout) {
                QCOMPARE(text(record, k.destinationBox), QStringLiteral("广州"));
            }
        }
        QVERIFY(fixture->messages().isEmpty());
        QVERIFY(snapshot() == before);
    }

    // The household record lists who belongs to it before a move-out or cancellation takes them.
    void householdRecordListsItsMembers_data() {
        QTest::addColumn<bool>("cancelLayout");
        QTest::newRow("moving out") << false;
        QTest::newRow("cancelling") << true;
    }

    void householdRecordListsItsMembers() {
        QFETCH(bool, cancelLayout);
        QWidget* record = openRecord(kHousehold, cancelLayout);
        QVERIFY(record != nullptr);
        // Columns are name, identity card number and relation to the head, with the head in the
        // first row.
        QCOMPARE(gridRows(record), (QList<QStringList>{{QStringLiteral("张三"), kHeadId, QStringLiteral("户主")},
                                                       {QStringLiteral("李四"), kMemberId, QStringLiteral("妻子")}}));
        // The title is read as a Qt property, so the test does not depend on the class of the
        // frame. Its count must agree with the two rows above.
        QCOMPARE(control<QWidget>(record, QStringLiteral("FrameMembers"))->property("title").toString(),
                 QStringLiteral("此户人员（共 2 人）"));
        QVERIFY(visibleAndEnabled(record, QStringLiteral("DataGrid1")));
    }

    // Each question stays in front of the main window, whatever is clicked there, and Enter answers it where
    // a stray press does least harm: only moving a person out (the row stays) takes "确定" at once.
    void questionsStayInFrontAndEnterTakesTheSafeAnswer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cancelLayout");
        // Command1 confirms and Command2 declines. A household question starts on Command2 even
        // for a move-out, because that deletes the rows of its persons.
        QTest::addColumn<QString>("focus");
        QTest::newRow("ts2") << "person" << false << "Command1";
        QTest::newRow("ts3") << "person" << true << "Command2";
        QTest::newRow("ts4") << "household" << false << "Command2";
        QTest::newRow("ts5") << "household" << true << "Command2";
    }

    void questionsStayInFrontAndEnterTakesTheSafeAnswer() {
        QFETCH(QString, kind);
        QFETCH(bool, cancelLayout);
        QFETCH(QString, focus);
        const RecordKind& k = kindNamed(kind);
        const RegisterSnapshot before = snapshot();
        QWidget* record = openRecord(k, cancelLayout);
        QVERIFY(record != nullptr);
        if (!cancelLayout) {
            QVERIFY(type(record, k.destinationBox, QStringLiteral("广州")));
        }
        QVERIFY(click(record, cancelLayout ? QStringLiteral("Command3") : k.moveOutButton));
        const QString dialogName = cancelLayout ? k.cancelDialog : k.moveOutDialog;
        QWidget* dialog = screen(dialogName);
        QVERIFY(dialog != nullptr);
        // The dialog has no parent widget, so it is the link between the native windows that keeps
        // it above the main window.
        QCOMPARE(dialog->windowHandle()->transientParent(), theMainWindow()->windowHandle());
        QCOMPARE(focusedControl(dialog), focus);
        // Sent to the button that has the focus, without clicking anywhere first, so the initial
        // focus alone decides the answer.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        // Lets pending events run, so that the dialog can close and the record screen can react
        // before they are examined.
        settle();
        QVERIFY(screen(dialogName) == nullptr);
        // The one case where Enter confirms: the person is moved out and the record closes, so the
        // checks for a declined question below do not apply.
        if (focus == QLatin1String("Command1")) {
            QCOMPARE(fixture->rows(RegisterTable::MovedOutPersons).size(), 1);
            QVERIFY(screen(k.record) == nullptr);
            return;
        }
        QVERIFY(snapshot() == before);
        QCOMPARE(screen(k.record), record);
        QVERIFY(record->isEnabled());
        QVERIFY(mainWindowEnabled());
    }

    // By keyboard alone: the cancel button's key asks, Escape declines, Escape again leaves the record.
    void keyboardAloneOnTheCancelLayout_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("person") << "person";
        QTest::newRow("household") << "household";
    }

    void keyboardAloneOnTheCancelLayout() {
        QFETCH(QString, kind);
        const RecordKind& k = kindNamed(kind);
        const RegisterSnapshot before = snapshot();
        QWidget* record = openRecord(k, true);
        QVERIFY(record != nullptr);
        QCOMPARE(text(record, QStringLiteral("Command3")), QStringLiteral("注销"));
        // Alt+Z goes to the record screen and not to the button, so it works only if the button
        // answers to that key.
        QTest::keyClick(record, Qt::Key_Z, Qt::AltModifier);
        settle();
        QWidget* dialog = screen(k.cancelDialog);
        QVERIFY(dialog != nullptr);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        settle();
        QVERIFY(screen(k.cancelDialog) == nullptr);
        QVERIFY(record->isEnabled());
        // The focus may not have come back to a control after the dialog closed; the key then goes
        // to the record screen itself.
        QTest::keyClick(record->focusWidget() != nullptr ? record->focusWidget() : record, Qt::Key_Escape);
        settle();
        QVERIFY(screen(k.record) == nullptr);
        // Leaving by Escape must end as the closing button does, with the ready text and an
        // unchanged register.
        QCOMPARE(statusText(), kReady);
        QVERIFY(snapshot() == before);
    }

    void failedOperationLeavesTheRegisterAsItWas_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cancelLayout");
        QTest::addColumn<QString>("table");
        // Kept as an int for the data table and cast back to faults::Statement in the test.
        QTest::addColumn<int>("statement");
        using faults::Statement;
        // Each row makes one statement of an operation that needs several fail. What the others
        // have written or deleted must be taken back with it, whichever table they touched.
        QTest::newRow("person move-out, flag fails") << "person" << false << "人口表" << int(Statement::Update);
        QTest::newRow("person cancellation, second deletion fails")
            << "person" << true << "人迁出表" << int(Statement::Delete);
        QTest::newRow("household move-out, insert fails")
            << "household" << false << "户迁出表" << int(Statement::Insert);
        QTest::newRow("household cancellation, second deletion fails")
            << "household" << true << "人迁出表" << int(Statement::Delete);
    }

    void failedOperationLeavesTheRegisterAsItWas() {
        QFETCH(QString, kind);
        QFETCH(bool, cancelLayout);
        QFETCH(QString, table);
        QFETCH(int, statement);
        const RecordKind& k = kindNamed(kind);
        // Gives both cancellations a row in 人迁出表 to delete, the table whose deletion is made to
        // fail for them.
        fixture->seedMovedOutPerson(kMemberMovedOut);
        // The person screens need someone not moved out yet.
        fixture->seedPerson(
            person(QStringLiteral("P-9"), QStringLiteral("钱九"), QStringLiteral("A-1"), QStringLiteral("子")));
        // openRecord() would type the member's number, which a move-out refuses after the seeding
        // above, so the number is typed here according to the layout.
        QWidget* check = openCheck(k, cancelLayout);
        if (&k == &kPerson) {
            QVERIFY(type(check, QStringLiteral("Text1"), cancelLayout ? kMemberId : QStringLiteral("P-9")));
        } else {
            QVERIFY(type(check, QStringLiteral("Text1"), QStringLiteral("A")));
            QVERIFY(type(check, QStringLiteral("Text2"), QStringLiteral("1")));
        }
        QVERIFY(click(check, QStringLiteral("Command2")));
        QWidget* record = screen(k.record);
        QVERIFY(record != nullptr);
        if (!cancelLayout) {
            QVERIFY(type(record, k.destinationBox, QStringLiteral("广州")));
        }
        // Taken with the record already open, directly before the fault is set, so that any
        // difference must come from the failed operation.
        const RegisterSnapshot before = snapshot();
        // Set only now: seeding and opening the record have to work normally.
        faults::failOn(table, static_cast<faults::Statement>(statement));
        QVERIFY(click(record, cancelLayout ? QStringLiteral("Command3") : k.moveOutButton));
        QWidget* dialog = screen(cancelLayout ? k.cancelDialog : k.moveOutDialog);
        QVERIFY(click(dialog, QStringLiteral("Command1")));

        QVERIFY(snapshot() == before);
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, kWarning);
        QVERIFY(!fixture->lastMessage().text.isEmpty());
        // The question is still open and can be answered again once the register works.
        QCOMPARE(screen(dialog->objectName()), dialog);
        QCOMPARE(screen(k.record), record);
        // The main window must stay blocked as long as the question is open, even after a failure.
        QVERIFY(!mainWindowEnabled());
        faults::clearAll();
        // Once the fault is removed, the same dialog completes the operation; nothing has to be
        // typed or opened again.
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        QCOMPARE(fixture->lastMessage().title, kNotice);
        QVERIFY(screen(k.record) == nullptr);
        // The changes have now been written, which also shows that the earlier equality was not
        // due to an operation that does nothing.
        QVERIFY(snapshot() != before);
    }

    void screenshots() {
        HUJI_SHOTS_ONLY();
        // The move-out layouts have to come first. After the seeding for the cancel layouts, the
        // move-out verification would refuse both numbers.
        for (bool cancelLayout : {false, true}) {
            if (cancelLayout) {
                // The cancel layouts show the moved-out display.
                fixture->seedMovedOutPerson(kMemberMovedOut);
                fixture->seedMovedOutHousehold(kHouseholdMovedOut);
            }
            // Pointers to the shared constants and not copies, since openRecord() tells the kinds
            // apart by address.
            for (const RecordKind* k : {&kHousehold, &kPerson}) {
                QWidget* record = openRecord(*k, cancelLayout);
                QVERIFY(record != nullptr);
                const QString layout = cancelLayout ? QStringLiteral("cancel") : QStringLiteral("moveout");
                shoot(theMainWindow(), k->record + QStringLiteral("-") + layout);
                if (!cancelLayout) {
                    type(record, k->destinationBox, QStringLiteral("广州"));
                }
                click(record, cancelLayout ? QStringLiteral("Command3") : k->moveOutButton);
                const QString dialogName = cancelLayout ? k->cancelDialog : k->moveOutDialog;
                QWidget* dialog = screen(dialogName);
                shoot(dialog, dialogName);
                // Declined, so the register stays as it is for the pictures that follow, and the
                // record is then closed to free the menus.
                click(dialog, QStringLiteral("Command2"));
                click(record, cancelLayout ? QStringLiteral("Command2") : QStringLiteral("Command1"));
            }
        }
        for (const RecordKind* k : {&kHousehold, &kPerson}) {
            // The verification screen is closed again after its picture, so that the menu can open
            // the next one.
            QWidget* check = openCheck(k->moveOutEntry, k->moveOutCheck);
            shoot(check, k->moveOutCheck);
            click(check, QStringLiteral("Command1"));
        }
    }
};

// The class is declared in a source file and not in a header, so its meta-object code has to be
// included here, after the declaration.
HUJI_TEST_MAIN(MoveOutTest)
#include "tst_moveout.moc"
