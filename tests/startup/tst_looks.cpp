/*
 * Checks how the screens look and how they answer Enter, working on the installed screens and the
 * main window. installScreens() runs once, while init() builds a new fixture and enters the scene
 * for each test or data row, since the tests open screens and collect messages in it. The font
 * tests read the face of a named control, the message box tests measure a box built by
 * makeMessageBox(), and the Enter tests take a button click as the model that the key must match.
 * The last test takes pictures of a few screens.
 */
#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include "app/launch.h"
#include "query/queryscenes.h"
#include "shell/fonts.h"
#include "shell/seams.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;

// How the screens read: their faces under a locale that says nothing of Chinese (the tests run under
// LANG=C.UTF-8), the message boxes, the status bar, and Enter on the screens that ask for a number.
class LooksTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        enterScene(*fixture);
    }
    void cleanup() { fixture.reset(); }

    void textsUseTheSimplifiedChineseFaces_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("family");
        // Each row is named after its screen and control, as in "frmcxh Label1", so a failure
        // tells where to look. QtTest turns the streamed const char* values into QString, which is
        // why the columns are declared as QString.
        const auto row = [](const char* entry, const char* screenName, const char* label, const QString& family) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(screenName, label)))
                << entry << screenName << label << family;
        };
        row("hxinxi", "frmcxh", "Label1", kSansFamily);
        row("hxinxi", "frmcxh", "Label3", kPaperFamily);
        row("card", "frmprint", "Label1", kSansFamily);
        row("card", "frmprint", "Label4", kPaperFamily);
        row("chupeople", "frmqcr", "Label3", kPaperFamily);
        row("allp", "frmplist", "DataGrid1", kPaperFamily);
        row("allp", "frmplist", "Text1", kSansFamily);
        row("backupdb", "frmbackup", "Command3", kSansFamily);
    }

    void textsUseTheSimplifiedChineseFaces() {
        QFETCH(QString, entry);
        QFETCH(QString, screenName);
        QFETCH(QString, label);
        QFETCH(QString, family);
        QWidget* w = openScreen(entry, screenName);
        QVERIFY(w != nullptr);
        QWidget* c = control(w, label);
        QVERIFY(c != nullptr);
        // QFontInfo gives the face really used for drawing, while font().family() would only
        // repeat the one asked for. A missing font or a substitute therefore fails here.
        QCOMPARE(QFontInfo(c->font()).family(), family);
    }

    void siblingScreensShareTheirFaces() {
        QWidget* print = openScreen(QStringLiteral("card"), QStringLiteral("frmprint"));
        QVERIFY(print != nullptr);
        // The face is kept as a string before Command3 is clicked, so the comparison does not need
        // the first screen to be there still.
        const QString printFace = QFontInfo(control(print, QStringLiteral("Label1"))->font()).family();
        QVERIFY(click(print, QStringLiteral("Command3")));
        QWidget* check = openScreen(QStringLiteral("hxinxi"), QStringLiteral("frmcxh"));
        QCOMPARE(printFace, QFontInfo(control(check, QStringLiteral("Label1"))->font()).family());
        QVERIFY(click(check, QStringLiteral("Command1")));
    }

    void theStatusPanelsAreFramedAndStayReadable() {
        for (const char* name : {"Panel1", "Panel2"}) {
            auto* panel = theMainWindow()->findChild<QLabel*>(QLatin1String(name));
            QVERIFY(panel != nullptr);
            QVERIFY(panel->frameShape() != QFrame::NoFrame);
            QVERIFY(panel->margin() > 0);
            QCOMPARE(QFontInfo(panel->font()).family(), kSansFamily);
            // Some entries disable the whole main window, and its panels with it. Qt would then
            // draw their text in the disabled colour, so that colour has to equal the active one
            // for the status to stay readable.
            QCOMPARE(panel->palette().color(QPalette::Disabled, QPalette::WindowText),
                     panel->palette().color(QPalette::Active, QPalette::WindowText));
        }
    }

    void messageBoxesShowTheirCaptionCentredWithoutIcons_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("short warning") << "无此户号"
                                       << "警告";
        QTest::newRow("notice") << "成功"
                                << "提示";
        QTest::newRow("the application's title") << "好" << kApplicationTitle;
        QTest::newRow("two lines") << "此人已迁出\n要查询此人信息请使用查询菜单中的相应功能"
                                   << "警告";
    }

    void messageBoxesShowTheirCaptionCentredWithoutIcons() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        std::unique_ptr<QMessageBox> box = makeMessageBox(theMainWindow(), text, title);
        // show() returns at once, where exec() would wait for an answer. The events processed next
        // let the box be laid out before its width is measured.
        box->show();
        QApplication::processEvents();
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("确定"));
        QVERIFY(box->buttons().first()->icon().isNull());
        // The caption and the window system's three buttons beside it, a line's height each and more.
        const QFontMetrics metrics(box->font());
        // For a title 32 pixels wide and a line height of 16, the box must be at least 32 + 8 * 16
        // = 160 pixels wide. The bound grows with the font, so it holds at other sizes and
        // resolutions too.
        QVERIFY2(box->width() >= metrics.horizontalAdvance(title) + 8 * metrics.height(),
                 qPrintable(QString::number(box->width())));
        // This is the object name Qt itself gives to the label with the box's text. QMessageBox
        // offers no accessor for the label, so its alignment can only be reached by searching for
        // the name.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label != nullptr);
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QCOMPARE(label->text(), text);
        box->hide();
    }

    void enterPressesTheMainButton_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("option");  // chosen before typing, or ""
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("button");
        const auto row = [](const char* entry, const char* screenName, const char* option, const char* box,
                            const char* button) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(screenName, box)))
                << entry << screenName << option << box << button;
        };
        row("chuhao", "frmchuhao", "", "Text3", "Command2");
        // frmczhuzhi has two rows because each option goes with its own box: Option1 with Text2,
        // Option2 with Text3.
        row("czhuzhi", "frmczhuzhi", "Option1", "Text2", "Command2");
        row("czhuzhi", "frmczhuzhi", "Option2", "Text3", "Command2");
        row("hxinxi", "frmcxh", "", "Text1", "Command2");
        row("rxinxi", "frmcxp", "", "Text1", "Command2");
        row("chupeople", "frmqcr", "", "Text1", "Command2");
        row("peoplezx", "frmzxr", "", "Text1", "Command2");
        row("chuhome", "frmqch", "", "Text2", "Command2");
        row("homezx", "frmzxh", "", "Text1", "Command2");
        // On frmprint Text2 belongs to Command1 and Text3 to Command2. Enter must follow the box
        // that has the cursor, so one default button for the whole screen would fail one of these
        // rows.
        row("card", "frmprint", "", "Text2", "Command1");
        row("card", "frmprint", "", "Text3", "Command2");
        row("adduser", "frmzj", "", "Text3", "Commok");
        row("mfy", "frmxg", "", "Text4", "Command1");
        row("del", "frmsc", "", "Text2", "Command1");
    }

    // With the boxes empty, Enter in a box refuses exactly as a click on the button does.
    void enterPressesTheMainButton() {
        QFETCH(QString, entry);
        QFETCH(QString, screenName);
        QFETCH(QString, option);
        QFETCH(QString, box);
        QFETCH(QString, button);
        QWidget* w = openScreen(entry, screenName);
        QVERIFY(w != nullptr);
        if (!option.isEmpty()) {
            QVERIFY(click(w, option));
        }
        // The click comes first and its refusal serves as the expected result, so the wording is
        // not repeated in the table. The message is copied before the list is cleared, and what is
        // counted below then comes from the key alone.
        QVERIFY(click(w, button));
        const ShownMessage clicked = fixture->lastMessage();
        QVERIFY(!clicked.text.isEmpty());
        fixture->clearMessages();
        auto* edit = control<QLineEdit>(w, box);
        // A disabled box would not act on the key, so the row's option must have enabled the box
        // by now.
        QVERIFY(edit != nullptr && edit->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);
        // Exactly one message: Enter may not press the button twice, as could happen if both the
        // box and a default button answered it.
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, clicked.text);
        QCOMPARE(fixture->lastMessage().title, clicked.title);
    }

    void enterWithAGoodNumberOpensTheRecord() {
        QWidget* w = openScreen(QStringLiteral("hxinxi"), QStringLiteral("frmcxh"));
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("ab")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("1")));
        // Key_Enter is the key of the number pad, while the refusals above are tested with
        // Key_Return; the screens have to take both. The test relies on the scene holding a
        // household under ab and 1.
        QTest::keyClick(control<QLineEdit>(w, QStringLiteral("Text2")), Qt::Key_Enter);
        settle();
        QVERIFY(screen(QStringLiteral("frmhomexg")) != nullptr);
        QVERIFY(fixture->messages().isEmpty());
    }

    void shots() {
        HUJI_SHOTS_ONLY();
        // A fixed size keeps the pictures comparable from one run to the next, whatever size the
        // window had before.
        theMainWindow()->resize(1000, 720);
        QWidget* w = openScreen(QStringLiteral("czhuzhi"), QStringLiteral("frmczhuzhi"));
        QVERIFY(click(w, QStringLiteral("Option1")));
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("mv")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("9")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        shoot(theMainWindow(), QStringLiteral("looks-frmczhuzhi"));
        // czhuzhi locks the menus, as the menu tests check, so this screen is dealt with before
        // card is opened.
        QVERIFY(click(w, QStringLiteral("Command1")));
        shoot(openScreen(QStringLiteral("card"), QStringLiteral("frmprint"))->window(),
              QStringLiteral("looks-frmprint"));
        // Without a parent the box stands by itself, and the unique_ptr alone owns it until the
        // test ends.
        std::unique_ptr<QMessageBox> box = makeMessageBox(nullptr, QStringLiteral("无此户号"), QStringLiteral("警告"));
        box->show();
        shoot(box.get(), QStringLiteral("looks-messagebox"));
    }
};

HUJI_TEST_MAIN(LooksTest)
#include "tst_looks.moc"
