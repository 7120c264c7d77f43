/*
 * Drives the household-card printing screens through a real main window and checks what the user
 * sees and what lands on paper. Each test starts on the verification screen frmprint with a
 * freshly seeded register. A household or identity card number typed there either brings a refusal
 * message or replaces the screen with a sheet in the main window and a separate print dialog. The
 * printer, the save-file dialog and the message boxes are answered through the fixture, so output
 * goes to PDF files that the tests can count pages in and read back.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>

#include "output/install.h"
#include "output/sheetprintdialog.h"
#include "paperregister.h"
#include "pdfpages.h"
#include "shell/characterlimit.h"
#include "shell/mainfrm.h"
#include "store/connection.h"
#include "store/movedout.h"
#include "store/operations.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

// Qt Test runs the private slots as tests, which is why the seeding and asking helpers sit in the
// plain private section instead. A slot whose name ends in _data supplies rows to the slot of the
// same name without that ending, and init() and cleanup() run around every row, so one row never
// sees what another did to the register.
class PrintingTest : public QObject {
    Q_OBJECT

  private:
    // Rebuilt for every test row. Tests set its printer and dialog answers before the click that
    // needs them, then read the recorded messages and print dialog count from it.
    std::unique_ptr<RegisterFixture> fixture;
    // Holds the PDF files a test writes. The directory is removed with its contents when the
    // pointer is reset, so each row begins without old output.
    std::unique_ptr<QTemporaryDir> files;
    // The open frmprint screen, not owned here. It leaves the screen list once a number is
    // accepted, so a test that wants to ask a second time must trigger "card" and look the screen
    // up again.
    QWidget* verification = nullptr;

    // Builds one case for each outcome the tests expect: A-1 stays, ID2 has left it alone, ID5 is
    // registered although an old move-out row exists, B-2 has moved out as a whole and C-3 is
    // cancelled. Changing a value here means changing the expected rows in the _data slots too.
    void seedRegister() {
        store::HouseholdRecord stays = household(QStringLiteral("A-1"), QStringLiteral("张三"));
        stays.category = QStringLiteral("农业户口");
        stays.moveInDate = QStringLiteral("2026-11-2");
        stays.moveInFrom = QStringLiteral("天津");
        store::PersonRecord head = person(QStringLiteral("ID1"), QStringLiteral("张三"), QStringLiteral("A-1"));
        // Eight digits without separators, which the person sheet must split over three labels:
        // 19801231 becomes 1980, 12 and 31.
        head.birthDate = QStringLiteral("19801231");
        head.moveInDate = QStringLiteral("2026-11-2");
        head.moveInFrom = QStringLiteral("天津");
        head.occupation = QStringLiteral("教师");
        head.employer = QStringLiteral("第一中学");
        fixture->seedHousehold(stays, {head, person(QStringLiteral("ID2"), QStringLiteral("张小"),
                                                    QStringLiteral("A-1"), QStringLiteral("子女"))});
        // ID2 moves out while the household A-1 remains, so the person sheet has a move-out date
        // and place to show but the sheet for A-1 must leave both blank.
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-20"), QStringLiteral("上海"), QStringLiteral("张小"),
                                     QStringLiteral("ID2"), QStringLiteral("A-1")});
        // Registered again after an earlier move-out: the old 人迁出表 row stays behind.
        fixture->seedPerson(
            person(QStringLiteral("ID5"), QStringLiteral("赵六"), QStringLiteral("A-1"), QStringLiteral("子女")));
        // B-2 and C-3 are seeded as ordinary households first, because the two operations at the
        // end need existing entries to move out and to cancel.
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("李四")),
                               {person(QStringLiteral("ID3"), QStringLiteral("李四"), QStringLiteral("B-2"))});
        fixture->seedHousehold(household(QStringLiteral("C-3"), QStringLiteral("王五")),
                               {person(QStringLiteral("ID4"), QStringLiteral("王五"), QStringLiteral("C-3"))});
        store::Connection db = store::OpenDatabase();
        // With this row ID5 is both a current member of A-1 and listed as moved out on 2025-3-1.
        // The person sheet is expected to go by the current entry and show no move-out at all.
        store::movedOutPersons::insert(db, {QStringLiteral("2025-3-1"), QStringLiteral("南京"), QStringLiteral("赵六"),
                                            QStringLiteral("ID5"), QStringLiteral("A-1")});
        // Runs the program's own operation instead of seeding finished rows, so the B-2 tests read
        // the register in the state that a real move-out leaves it.
        store::operations::moveHouseholdOut(
            db, test::actor(),
            {QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"), QStringLiteral("李四")});
        store::operations::cancelHousehold(db, test::actor(), QStringLiteral("C-3"));
    }

    // Fills both halves of the household number and presses the button beside them. The && chain
    // stops at the first step that fails, so a true result means only that the typing and the
    // click worked; whether the number was accepted is for the caller to check.
    bool askForHousehold(const QString& prefix, const QString& serial) {
        return type(verification, QStringLiteral("Text1"), prefix) &&
               type(verification, QStringLiteral("Text2"), serial) && click(verification, QStringLiteral("Command1"));
    }

    bool askForPerson(const QString& idNumber) {
        return type(verification, QStringLiteral("Text3"), idNumber) && click(verification, QStringLiteral("Command2"));
    }

    // Checks the state between an accepted number and the user's choice in the print dialog:
    // frmprint is gone, the sheet fills the main window, and only the dialog takes input. The
    // dialog must be a window of its own, since a plain child of the disabled main window could
    // not be enabled.
    void checkSheetIsWaiting(const QString& sheetName, const QString& dialogName, const QString& caption) {
        QWidget* sheet = screen(sheetName);
        QWidget* dialog = screen(dialogName);
        QVERIFY(sheet != nullptr && dialog != nullptr);
        QVERIFY(screen(QStringLiteral("frmprint")) == nullptr);
        QCOMPARE(sheet->windowTitle(), caption);
        QCOMPARE(dialog->windowTitle(), caption);
        // The sheet's parent is the MDI frame around it, and that frame is what gets maximized,
        // not the sheet widget.
        QVERIFY(qobject_cast<QMdiSubWindow*>(sheet->parentWidget())->isMaximized());
        QVERIFY(dialog->isWindow() && dialog->isVisible() && dialog->isEnabled());
        QVERIFY(!sheet->isEnabled());
        QVERIFY(!theMainWindow()->isEnabled());
        QVERIFY(!actionEnabled(QStringLiteral("Command5")));
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(text(dialog, QStringLiteral("Command1")), QStringLiteral("打印"));
        QCOMPARE(text(dialog, QStringLiteral("Command2")), QStringLiteral("取消"));
    }

  private Q_SLOTS:
    // Runs once, before the first init(), so the output module is installed before any test opens
    // the card screen.
    void initTestCase() { output::install(); }
    // The order matters: the register is filled before login, and the menu action is triggered
    // only after it. If a check here fails, Qt Test skips the test function for that row, so tests
    // may rely on verification being set.
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        files = std::make_unique<QTemporaryDir>();
        seedRegister();
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("card")));
        verification = screen(QStringLiteral("frmprint"));
        QVERIFY(verification != nullptr);
    }
    // Resetting here destroys the old fixture before the next init() builds another. Assigning a
    // new one over the old would construct it first, and two fixtures would exist side by side for
    // a moment.
    void cleanup() {
        fixture.reset();
        files.reset();
    }

    void verificationLooksAsDesigned() {
        QCOMPARE(verification->windowTitle(), QStringLiteral("打印户口卡"));
        QCOMPARE(statusText(), QStringLiteral("打印户口卡"));
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(text(verification, QStringLiteral("Label4")), QStringLiteral("打印户口卡验证"));
        QCOMPARE(control<QLabel>(verification, QStringLiteral("Label4"))->font().pointSizeF(), 15.75);
        QCOMPARE(text(verification, QStringLiteral("Label1")), QStringLiteral("请输入户号："));
        QCOMPARE(text(verification, QStringLiteral("Label2")), QStringLiteral("请输入身份证号："));
        // Three characters leave just enough room for the prefix " A " with a blank on either
        // side, which the household sheet test types.
        QCOMPARE(characterLimit(control<QLineEdit>(verification, QStringLiteral("Text1"))), 3);
        QCOMPARE(characterLimit(control<QLineEdit>(verification, QStringLiteral("Text2"))), 10);
        QCOMPARE(characterLimit(control<QLineEdit>(verification, QStringLiteral("Text3"))), 22);
        QCOMPARE(text(verification, QStringLiteral("Command3")), QStringLiteral("关闭"));
    }

    // Opening frmprint disables "guanli" and changes the status text; closing it without printing
    // has to undo both.
    void closeRestoresTheMenus() {
        QVERIFY(click(verification, QStringLiteral("Command3")));
        QVERIFY(screen(QStringLiteral("frmprint")) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
    }

    // The values are matched to labels by position, so a row needs nine entries in the order of
    // the comment below, with an empty string for each field that must be blank. The last two are
    // the move-out date and destination.
    void householdSheetShowsTheHousehold_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QStringList>(
            "values");  // 户号 登记日期 户别 户主姓名 住址 迁入日期 何地迁入 迁出日期 迁往何地
        // Blanks around either half are dropped before the halves are joined: " A " and " 1 " must
        // find A-1.
        QTest::newRow("stays, blanks around")
            << " A "
            << " 1 " << QStringList{"A-1",       "2026-12-1", "农业户口", "张三", "北京市东城区和平里一号",
                                    "2026-11-2", "天津",      "",         ""};
        QTest::newRow("moved out") << "B"
                                   << "2"
                                   << QStringList{"B-2", "2026-12-1", "非农业户口", "李四", "北京市东城区和平里一号",
                                                  "",    "",          "2026-12-21", "广州"};
        // A lower-case b must find B-2 and show the number as registered, not as typed.
        QTest::newRow("other letter case")
            << "b"
            << "2" << QStringList{"B-2", "2026-12-1", "非农业户口", "李四", "北京市东城区和平里一号",
                                  "",    "",          "2026-12-21", "广州"};
    }

    void householdSheetShowsTheHousehold() {
        QFETCH(QString, prefix);
        QFETCH(QString, serial);
        QFETCH(QStringList, values);
        QVERIFY(askForHousehold(prefix, serial));
        checkSheetIsWaiting(QStringLiteral("frmphu"), QStringLiteral("frmpt"), QStringLiteral("打印户口信息"));
        // Same order as the values column, which does not follow the label numbers: Label3 is the
        // household number, while Label13 and Label19 are the two move-out fields.
        const QStringList labels = {"Label3", "Label7",  "Label11", "Label16", "Label17",
                                    "Label9", "Label18", "Label13", "Label19"};
        QWidget* sheet = screen(QStringLiteral("frmphu"));
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(text(sheet, labels[i]), values[i]);
        }
        QCOMPARE(text(sheet, QStringLiteral("Label15")), QStringLiteral("承办人："));
        QCOMPARE(text(sheet, QStringLiteral("Label21")), QStringLiteral("盖章："));
    }

    // Nineteen values for each row, matched by position like those of the household sheet. People
    // seeded without a birth date of their own are expected as 1980, 05 and 5, so the day carries
    // no leading zero although the month does.
    void personSheetShowsThePerson_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("values");
        // 户号 姓名 关系 身份证号 性别 民族 籍贯 年 月 日 出生地 文化程度 婚姻状况 职业 工作单位 迁入日期 何地迁入
        // 迁出日期 迁往何地
        QTest::newRow("stays, blanks around")
            << " ID1 "
            << QStringList{"A-1",  "张三", "户主", "ID1",  "男",       "汉族",      "河北", "1980", "12", "31",
                           "北京", "本科", "已婚", "教师", "第一中学", "2026-11-2", "天津", "",     ""};
        QTest::newRow("moved out alone") << "id2"
                                         << QStringList{"A-1",  "张小", "子女", "ID2",        "男",   "汉族", "河北",
                                                        "1980", "05",   "5",    "北京",       "本科", "已婚", "",
                                                        "",     "",     "",     "2026-12-20", "上海"};
        // The 2025 move-out row for ID5 must not reach the sheet, so the last two values are
        // empty.
        QTest::newRow("registered again after a move-out")
            << "ID5" << QStringList{"A-1",  "赵六", "子女", "ID5", "男", "汉族", "河北", "1980", "05", "5",
                                    "北京", "本科", "已婚", "",    "",   "",     "",     "",     ""};
    }

    void personSheetShowsThePerson() {
        QFETCH(QString, typed);
        QFETCH(QStringList, values);
        QVERIFY(askForPerson(typed));
        checkSheetIsWaiting(QStringLiteral("frmpren"), QStringLiteral("frmpt2"), QStringLiteral("打印人口信息"));
        const QStringList labels = {"Label2",  "Label38", "Label3",  "Label39", "Label4",  "Label8", "Label29",
                                    "Label30", "Label31", "Label36", "Label34", "Label41", "Label6", "Label40",
                                    "Label43", "Label23", "Label28", "Label26", "Label33"};
        QWidget* sheet = screen(QStringLiteral("frmpren"));
        for (int i = 0; i < labels.size(); ++i) {
            // The label name and the text found go into the failure message, because a bare
            // comparison inside the loop would not tell which of the nineteen labels was wrong.
            QVERIFY2(text(sheet, labels[i]) == values[i],
                     qPrintable(labels[i] + QStringLiteral(" ") + text(sheet, labels[i])));
        }
        QCOMPARE(text(sheet, QStringLiteral("Label25")), QStringLiteral("承办人："));
        QCOMPARE(text(sheet, QStringLiteral("Label35")), QStringLiteral("盖章："));
    }

    // Two kinds of refusal with different titles: a missing half is reported as a format error,
    // while a number with both halves that matches no current or moved-out household is reported
    // as unknown.
    void refusedHouseholdNumbers_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("no prefix") << ""
                                   << "1"
                                   << "户号未输入或格式不正确"
                                   << "警告";
        QTest::newRow("no serial") << "A"
                                   << ""
                                   << "户号未输入或格式不正确"
                                   << "警告";
        QTest::newRow("unknown") << "A"
                                 << "9"
                                 << "无此户号，请重新输入"
                                 << "户籍管理系统";
        // Unlike B-2, which has moved out and can still be printed, a cancelled household is
        // answered as if it had never existed.
        QTest::newRow("cancelled") << "C"
                                   << "3"
                                   << "无此户号，请重新输入"
                                   << "户籍管理系统";
        // Only outer blanks are dropped. "1 1" therefore counts as filled in, passes the format
        // check and fails at the lookup.
        QTest::newRow("blank inside") << "A"
                                      << "1 1"
                                      << "无此户号，请重新输入"
                                      << "户籍管理系统";
    }

    void refusedHouseholdNumbers() {
        QFETCH(QString, prefix);
        QFETCH(QString, serial);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QVERIFY(askForHousehold(prefix, serial));
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, title);
        // Compares pointers, so the screen must have stayed open; closing it and opening a new one
        // would not pass. Both fields are emptied and the focus returns to the first, ready for
        // another try.
        QVERIFY(screen(QStringLiteral("frmprint")) == verification);
        QVERIFY(screen(QStringLiteral("frmphu")) == nullptr);
        QCOMPARE(text(verification, QStringLiteral("Text1")), QString());
        QCOMPARE(text(verification, QStringLiteral("Text2")), QString());
        QCOMPARE(focusedControl(verification), QStringLiteral("Text1"));
    }

    void refusedIdentityCardNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // What Text3 must hold after the refusal. It is empty in all four rows.
        QTest::addColumn<QString>("left");
        QTest::newRow("empty") << ""
                               << "请输入身份证号"
                               << "警告"
                               << "";
        QTest::newRow("unknown") << "ID9"
                                 << "无此身份证号，请重新输入"
                                 << "户籍管理系统"
                                 << "";
        // The household B-2 can still be printed by its number, but its member ID3 is refused
        // here. That differs from ID2, who moved out alone and can be printed.
        QTest::newRow("household moved out") << "ID3"
                                             << "无此身份证号，请重新输入"
                                             << "户籍管理系统"
                                             << "";
        QTest::newRow("household cancelled") << "ID4"
                                             << "无此身份证号，请重新输入"
                                             << "户籍管理系统"
                                             << "";
    }

    void refusedIdentityCardNumbers() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, left);
        QVERIFY(askForPerson(typed));
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, title);
        QVERIFY(screen(QStringLiteral("frmpren")) == nullptr);
        QCOMPARE(text(verification, QStringLiteral("Text3")), left);
        QCOMPARE(focusedControl(verification), QStringLiteral("Text3"));
    }

    // Both fields are left empty on purpose. That input would normally bring the format message,
    // so getting a different single warning shows that the register is read before the input is
    // checked.
    void anUnreadableRegisterIsReportedBeforeAnyCheck() {
        fixture->loseRegister();
        QVERIFY(askForHousehold(QString(), QString()));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(fixture->lastMessage().text != QStringLiteral("户号未输入或格式不正确"));
        QVERIFY(screen(QStringLiteral("frmprint")) == verification);
    }

    void printPrintsTheSheetEachTimeWhicheverButtonClosedThePrinterDialog_data() {
        QTest::addColumn<bool>("person");
        QTest::newRow("household") << false;
        QTest::newRow("person") << true;
    }

    // The fixture closes the printer dialog once with acceptance and once without, and a page is
    // expected both times. Each click gets its own file, so the second page count cannot be met by
    // the first print. Printing leaves the dialog open and shows no message.
    void printPrintsTheSheetEachTimeWhicheverButtonClosedThePrinterDialog() {
        QFETCH(bool, person);
        QVERIFY(person ? askForPerson(QStringLiteral("ID2"))
                       : askForHousehold(QStringLiteral("B"), QStringLiteral("2")));
        QWidget* dialog = screen(person ? QStringLiteral("frmpt2") : QStringLiteral("frmpt"));
        QVERIFY(dialog != nullptr);
        const QString first = files->filePath(QStringLiteral("first.pdf"));
        const QString second = files->filePath(QStringLiteral("second.pdf"));
        fixture->printToPdf(first);
        fixture->answerPrintDialog(true);
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        fixture->printToPdf(second);
        fixture->answerPrintDialog(false);
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        QCOMPARE(fixture->printDialogs(), 2);
        QCOMPARE(pdfPages(first), 1);
        QCOMPARE(pdfPages(second), 1);
        QVERIFY(screen(dialog->objectName()) == dialog);
        QVERIFY(fixture->messages().isEmpty());
    }

    // Needs the same household and person rows, so it calls the other data slot directly; that
    // fills the table of the test now running.
    void printDialogLeavesTheSheetsFieldsInView_data() {
        printPrintsTheSheetEachTimeWhicheverButtonClosedThePrinterDialog_data();
    }

    // The dialog opens over the sheet it prints, so its frame, title bar included, may not touch
    // the rectangle holding the sheet's fields. It must also lie wholly inside the usable screen
    // area, which rules out making room by moving it off the edge.
    void printDialogLeavesTheSheetsFieldsInView() {
        QFETCH(bool, person);
        QVERIFY(person ? askForPerson(QStringLiteral("ID1"))
                       : askForHousehold(QStringLiteral("A"), QStringLiteral("1")));
        auto* dialog = screen<output::SheetPrintDialog>(person ? QStringLiteral("frmpt2") : QStringLiteral("frmpt"));
        QVERIFY(dialog != nullptr);
        QVERIFY(!dialog->frameGeometry().intersects(dialog->sheetFields()));
        QVERIFY(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    }

    // The sheet is disabled while the dialog waits, and Qt draws disabled text from a separate
    // colour group, usually greyed. Both groups must hold the same text colour, or the print would
    // come out pale.
    void sheetPrintsAsDrawnThoughDisabled() {
        QVERIFY(askForHousehold(QStringLiteral("A"), QStringLiteral("1")));
        QWidget* sheet = screen(QStringLiteral("frmphu"));
        QVERIFY(sheet != nullptr);
        const QPalette colours = control<QLabel>(sheet, QStringLiteral("Label3"))->palette();
        QCOMPARE(colours.color(QPalette::Disabled, QPalette::WindowText),
                 colours.color(QPalette::Active, QPalette::WindowText));
    }

    void withoutAPrinterTheSheetIsSavedAsPdf_data() {
        QTest::addColumn<PrinterState>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("no printer") << PrinterState::NoPrinter << "没有安装打印机。\n可以将此页另存为 PDF 文件。";
        QTest::newRow("print service stopped")
            << PrinterState::ServiceStopped << "打印服务没有运行，无法打印。\n可以将此页另存为 PDF 文件。";
    }

    // With no usable printer, the print button must explain why and offer a save dialog, without
    // opening the printer dialog.
    void withoutAPrinterTheSheetIsSavedAsPdf() {
        QFETCH(PrinterState, state);
        QFETCH(QString, message);
        fixture->setPrinterState(state);
        QVERIFY(askForPerson(QStringLiteral("ID1")));
        QWidget* dialog = screen(QStringLiteral("frmpt2"));
        // Given without an extension on purpose: the file is expected as sheet.pdf.
        const QString path = files->filePath(QStringLiteral("sheet"));
        fixture->answerSaveFile(path);
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        QCOMPARE(fixture->printDialogs(), 0);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(pdfPages(path + QStringLiteral(".pdf")), 1);
    }

    // Crosses both sheets with both ways of output. The expected lines are the same for printing
    // and saving, so the two routes may not differ in their text.
    void sheetPdfTextSaysWhatTheRegisterSays_data() {
        QTest::addColumn<bool>("person");
        QTest::addColumn<bool>("printed");  // through the printer, or saved as PDF without one
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("household, printed") << false << true << householdSheetLines();
        QTest::newRow("household, saved") << false << false << householdSheetLines();
        QTest::newRow("person, printed") << true << true << personSheetLines();
        QTest::newRow("person, saved") << true << false << personSheetLines();
    }

    void sheetPdfTextSaysWhatTheRegisterSays() {
        QFETCH(bool, person);
        QFETCH(bool, printed);
        QFETCH(QStringList, lines);
        // Adds the paper entries after the verification screen has opened, but before a number is
        // asked for.
        seedPaperRegister(*fixture);
        fixture->setPrinterState(printed ? PrinterState::Ready : PrinterState::NoPrinter);
        const QString path = files->filePath(QStringLiteral("sheet.pdf"));
        // Both answers name the same file, so the checks below need not know which route was
        // taken; the printer state alone decides that.
        fixture->printToPdf(path);
        fixture->answerSaveFile(path);
        QVERIFY(person ? askForPerson(kPaperIdNumber) : askForHousehold(kPaperPrefix, kPaperSerial));
        QVERIFY(click(screen(person ? QStringLiteral("frmpt2") : QStringLiteral("frmpt")), QStringLiteral("Command1")));
        QCOMPARE(pdfPages(path), 1);
        // Reads the text back out of the PDF, so it covers what was drawn on the page and not
        // merely what the labels hold.
        QCOMPARE(pdfTextLines(path), lines);
    }

    void cancelClosesTheSheetAndGivesTheMainWindowBack_data() {
        printPrintsTheSheetEachTimeWhicheverButtonClosedThePrinterDialog_data();
    }

    // Cancel must close the sheet along with the dialog and enable the main window again. It goes
    // back to the idle state, not to frmprint, so the status reads as ready.
    void cancelClosesTheSheetAndGivesTheMainWindowBack() {
        QFETCH(bool, person);
        QVERIFY(person ? askForPerson(QStringLiteral("ID1"))
                       : askForHousehold(QStringLiteral("A"), QStringLiteral("1")));
        const QString sheetName = person ? QStringLiteral("frmpren") : QStringLiteral("frmphu");
        const QString dialogName = person ? QStringLiteral("frmpt2") : QStringLiteral("frmpt");
        QVERIFY(click(screen(dialogName), QStringLiteral("Command2")));
        QVERIFY(screen(sheetName) == nullptr);
        QVERIFY(screen(dialogName) == nullptr);
        QVERIFY(theMainWindow()->isEnabled());
        QVERIFY(actionEnabled(QStringLiteral("Command5")));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        // The exit button works again.
        QVERIFY(triggerAction(QStringLiteral("Command5")));
        QVERIFY(screen(QStringLiteral("exit1")) != nullptr);
    }

    // QWidget::close() returns false when the close event is refused. The main window stays
    // disabled while the dialog is open, so the test ends by leaving through Command2 and checking
    // that the window is usable again.
    void thePrintDialogIsLeftOnlyThroughCancel() {
        QVERIFY(askForHousehold(QStringLiteral("A"), QStringLiteral("1")));
        QWidget* dialog = screen(QStringLiteral("frmpt"));
        QVERIFY(dialog != nullptr);
        QVERIFY(!dialog->close());
        settle();
        QVERIFY(screen(QStringLiteral("frmpt")) == dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!theMainWindow()->isEnabled());
        QVERIFY(click(dialog, QStringLiteral("Command2")));
        QVERIFY(theMainWindow()->isEnabled());
    }

    // B-2 comes first because its sheet fills the move-out fields with 2026-12-21 and a
    // destination. A-1 has neither, so text left over from the first sheet would show up in
    // Label13 or Label19.
    void eachSheetIsMadeAfresh() {
        QVERIFY(askForHousehold(QStringLiteral("B"), QStringLiteral("2")));
        QVERIFY(click(screen(QStringLiteral("frmpt")), QStringLiteral("Command2")));
        QVERIFY(triggerAction(QStringLiteral("card")));
        verification = screen(QStringLiteral("frmprint"));
        QVERIFY(askForHousehold(QStringLiteral("A"), QStringLiteral("1")));
        QCOMPARE(text(screen(QStringLiteral("frmphu")), QStringLiteral("Label13")), QString());
        QCOMPARE(text(screen(QStringLiteral("frmphu")), QStringLiteral("Label19")), QString());
    }

    // B-2 and ID2 are used because both sheets then have their move-out fields filled. The first
    // dialog has to be cancelled before "card" can be triggered for the second.
    void shots() {
        HUJI_SHOTS_ONLY();
        shoot(theMainWindow(), QStringLiteral("frmprint"));
        QVERIFY(askForHousehold(QStringLiteral("B"), QStringLiteral("2")));
        shoot(theMainWindow(), QStringLiteral("frmphu"));
        shoot(screen(QStringLiteral("frmpt")), QStringLiteral("frmpt"));
        QVERIFY(click(screen(QStringLiteral("frmpt")), QStringLiteral("Command2")));
        QVERIFY(triggerAction(QStringLiteral("card")));
        verification = screen(QStringLiteral("frmprint"));
        QVERIFY(askForPerson(QStringLiteral("ID2")));
        shoot(theMainWindow(), QStringLiteral("frmpren"));
        shoot(screen(QStringLiteral("frmpt2")), QStringLiteral("frmpt2"));
        fixture->printToPdf(QDir(shotsFolder()).filePath(QStringLiteral("frmpren.pdf")));
        QVERIFY(click(screen(QStringLiteral("frmpt2")), QStringLiteral("Command1")));
    }
};

// The class has Q_OBJECT and is defined in a source file, so the moc code is included below, where
// the full definition is already known.
HUJI_TEST_MAIN(PrintingTest)
#include "tst_printing.moc"
