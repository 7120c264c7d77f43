#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QWindow>

#include "shell/confirmationdialog.h"
#include "shell/keyboard.h"
#include "shell/mainfrm.h"
#include "shell/screens.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// A working screen with a box and the buttons given, left to right; each click is noted in `clicks`.
QWidget* openStandIn(const QStringList& captions, QStringList* clicks) {
    auto* standIn = new QWidget();
    standIn->setObjectName(QStringLiteral("standin"));
    auto* box = new QLineEdit(standIn);
    box->setObjectName(QStringLiteral("Text1"));
    box->setGeometry(10, 10, 200, 24);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], standIn);
        button->setObjectName(QStringLiteral("Command%1").arg(i + 1));
        button->setAutoDefault(false);
        button->setGeometry(10 + 90 * i, 50, 80, 28);
        QObject::connect(button, &QPushButton::clicked, standIn, [clicks, button] { *clicks << button->objectName(); });
    }
    standIn->resize(20 + 90 * static_cast<int>(captions.size()), 100);
    showScreen(standIn);
    settle();
    return standIn;
}

// The keys of the main window's menu titles.
QSet<QChar> menuTitleKeys() {
    QSet<QChar> keys;
    for (const QAction* title : theMainWindow()->menuBar()->actions()) {
        keys.insert(QChar(static_cast<char16_t>(QKeySequence::mnemonic(title->text())[0].key())));
    }
    return keys;
}

QPushButton* button(QWidget* window, const QString& name) {
    return control<QPushButton>(window, name);
}

// A confirmation as the subsystems build theirs: "确定" and "取消".
class StandInQuestion : public ConfirmationDialog {
  public:
    explicit StandInQuestion(bool enterConfirms) {
        setObjectName(QStringLiteral("tsx"));
        auto* confirm = new QPushButton(QStringLiteral("确定"), this);
        confirm->setObjectName(QStringLiteral("Command1"));
        confirm->setGeometry(20, 20, 80, 28);
        auto* decline = new QPushButton(QStringLiteral("取消"), this);
        decline->setObjectName(QStringLiteral("Command2"));
        decline->setGeometry(120, 20, 80, 28);
        answerWith(confirm, decline);
        if (enterConfirms) {
            letEnterConfirm();
        }
        resize(220, 70);
    }
};

// Whether the tests run under a real window system (the program started with "-platform xcb" on a display
// with a window manager) and xdotool can click and type there.
bool underAWindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// A click on a bare part of the window, as the operator's mouse gives it (offscreen: as its activation).
void clickOnWindow(QWidget* window) {
    if (!underAWindowManager()) {
        window->activateWindow();
        return;
    }
    const QPoint at = window->mapToGlobal(QPoint(20, window->height() - 10));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
}

// Escape as the keyboard gives it, to whichever window has the keyboard.
void pressEscape() {
    if (underAWindowManager()) {
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    } else if (QWindow* focused = QGuiApplication::focusWindow()) {
        QTest::keyClick(focused, Qt::Key_Escape);
    }
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    // Every button has a key of its own that no menu title shares; the caption stays as written.
    void eachButtonHasAKeyNoMenuTitleShares() {
        QStringList clicks;
        const QStringList captions = {"确定", "取消", "查询", "重置", "选择", "选择", "导出 CSV", "|<"};
        QWidget* standIn = openStandIn(captions, &clicks);
        const QSet<QChar> taken = menuTitleKeys();
        QVERIFY(taken.contains(QLatin1Char('C')));
        QSet<QChar> given;
        for (int i = 0; i < captions.size(); ++i) {
            QPushButton* b = button(standIn, QStringLiteral("Command%1").arg(i + 1));
            QCOMPARE(b->text(), captions[i]);
            const QChar key = keyboard::accessKey(b);
            if (captions[i] == QLatin1String("|<")) {
                QVERIFY(key.isNull());
                continue;
            }
            QVERIFY2(!key.isNull(), qPrintable(captions[i]));
            QVERIFY2(!taken.contains(key), qPrintable(captions[i] + QStringLiteral(" takes a menu's key")));
            QVERIFY2(!given.contains(key), qPrintable(captions[i] + QStringLiteral(" shares a key")));
            given.insert(key);
        }
        QCOMPARE(keyboard::accessKey(button(standIn, "Command1")), QLatin1Char('O'));
        QCOMPARE(keyboard::accessKey(button(standIn, "Command2")), QLatin1Char('Q'));
        QCOMPARE(keyboard::accessKey(button(standIn, "Command7")), QLatin1Char('V'));
    }

    // Alt and a button's key press it; a key written in a caption comes before the menu title with the same key.
    void altAndTheKeyPressTheButton_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::newRow("given key") << "确定" << int(Qt::Key_O);
        QTest::newRow("written key a menu shares") << "关闭(&C)" << int(Qt::Key_C);
    }

    void altAndTheKeyPressTheButton() {
        QFETCH(QString, caption);
        QFETCH(int, key);
        QStringList clicks;
        QWidget* standIn = openStandIn({caption, QStringLiteral("重置")}, &clicks);
        auto* menu = theMainWindow()->findChild<QMenu*>(QStringLiteral("tongji"));
        QLineEdit* box = control<QLineEdit>(standIn, QStringLiteral("Text1"));
        box->setFocus();
        QTest::keyClick(box, static_cast<Qt::Key>(key), Qt::AltModifier);
        settle();
        QCOMPARE(clicks, QStringList{QStringLiteral("Command1")});
        QVERIFY(!menu->isVisible());

        // A hidden or disabled button answers no key.
        button(standIn, QStringLiteral("Command1"))->setEnabled(false);
        QTest::keyClick(box, static_cast<Qt::Key>(key), Qt::AltModifier);
        QCOMPARE(clicks, QStringList{QStringLiteral("Command1")});
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // Enter presses the button with the focus, else the one the box names, else the window's main action;
    // Escape presses its cancel button. Neither does anything where no such button is shown.
    void enterAndEscape_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("clicked");
        const QStringList form = {"关闭", "重置", "修改"};
        QTest::newRow("Enter in a box: the main action")
            << form << "Text1" << int(Qt::Key_Return) << QStringList{"Command3"};
        QTest::newRow("keypad Enter") << form << "Text1" << int(Qt::Key_Enter) << QStringList{"Command3"};
        QTest::newRow("Enter on a button: that button")
            << form << "Command2" << int(Qt::Key_Return) << QStringList{"Command2"};
        QTest::newRow("Escape: the close button") << form << "Text1" << int(Qt::Key_Escape) << QStringList{"Command1"};
        QTest::newRow("Escape: the cancel button")
            << QStringList{"确定", "取消"} << "Text1" << int(Qt::Key_Escape) << QStringList{"Command2"};
        QTest::newRow("no main action") << QStringList{"导出", "关闭"} << "Text1" << int(Qt::Key_Return)
                                        << QStringList{};
        QTest::newRow("no cancel button") << QStringList{"确定"} << "Text1" << int(Qt::Key_Escape) << QStringList{};
    }

    void enterAndEscape() {
        QFETCH(QStringList, captions);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QStringList, clicked);
        QStringList clicks;
        QWidget* standIn = openStandIn(captions, &clicks);
        QWidget* target = control<QWidget>(standIn, focus);
        target->setFocus();
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        settle();
        QCOMPARE(clicks, clicked);
    }

    void enterInABoxPressesTheButtonItNames() {
        QStringList clicks;
        QWidget* standIn = openStandIn({"确定", "确定", "关闭"}, &clicks);
        auto* box = control<QLineEdit>(standIn, QStringLiteral("Text1"));
        pressOnEnter({box}, button(standIn, QStringLiteral("Command2")));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(clicks, QStringList{QStringLiteral("Command2")});
        // Two buttons with one caption in two places have keys of their own.
        QVERIFY(keyboard::accessKey(button(standIn, "Command1")) != keyboard::accessKey(button(standIn, "Command2")));
    }

    // A grid takes Enter itself (a list opens the row chosen): the screen's main action does not follow.
    void enterInAGridIsTheGrids() {
        QStringList clicks;
        QWidget* standIn = openStandIn({"确定"}, &clicks);
        auto* grid = new QTableWidget(2, 2, standIn);
        grid->setGeometry(10, 90, 100, 60);
        grid->show();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(clicks.isEmpty());
    }

    // A confirmation stays in front of the main window and waits with the focus on its safe answer.
    void confirmationStaysInFrontWithTheSafeAnswerFocused_data() {
        QTest::addColumn<bool>("enterConfirms");
        QTest::addColumn<QString>("focus");
        QTest::newRow("a wrong Enter would remove rows") << false << "Command2";
        QTest::newRow("a wrong Enter removes nothing") << true << "Command1";
    }

    void confirmationStaysInFrontWithTheSafeAnswerFocused() {
        QFETCH(bool, enterConfirms);
        QFETCH(QString, focus);
        auto* question = new StandInQuestion(enterConfirms);
        bool confirmed = false;
        bool declined = false;
        connect(question, &ConfirmationDialog::confirmed, this, [&] { confirmed = true; });
        connect(question, &ConfirmationDialog::declined, this, [&] { declined = true; });
        showDialog(question);
        settle();
        QVERIFY(question->isWindow());
        QVERIFY(question->parentWidget() == nullptr);
        QCOMPARE(question->windowHandle()->transientParent(), theMainWindow()->windowHandle());
        QCOMPARE(focusedControl(question), focus);
        QTest::keyClick(question->focusWidget(), Qt::Key_Return);
        QCOMPARE(confirmed, enterConfirms);
        QCOMPARE(declined, !enterConfirms);

        confirmed = declined = false;
        QTest::keyClick(question->focusWidget(), Qt::Key_Escape);
        QVERIFY(declined);
        QVERIFY(!confirmed);
        discardDialog(question);
    }

    void aClickBehindTheDialogLeavesItTheKeyboard_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("greyed main window, dialog in front") << false;
        QTest::newRow("modal dialog") << true;
    }

    // A click on the main window that waits for a dialog leaves the keyboard with the dialog: Escape answers it.
    void aClickBehindTheDialogLeavesItTheKeyboard() {
        QFETCH(bool, modal);
        mainfrm* main = theMainWindow();
        main->setGeometry(0, 0, 640, 480);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto* question = new StandInQuestion(false);
        bool declined = false;
        connect(question, &ConfirmationDialog::declined, this, [&] { declined = true; });
        if (modal) {
            question->setWindowModality(Qt::ApplicationModal);
        } else {
            main->setMainWindowEnabled(false);
        }
        showDialog(question);
        QVERIFY(QTest::qWaitForWindowActive(question));

        clickOnWindow(main);
        QTRY_VERIFY(QApplication::activeWindow() == question);
        QVERIFY(!question->isHidden());
        pressEscape();
        QTRY_VERIFY(declined);
        discardDialog(question);
        main->setMainWindowEnabled(true);
        settle();
    }

    // A window of its own without a cancel button (a report's preview) closes on Escape.
    void escapeClosesAWindowOfItsOwn() {
        auto* preview = new QWidget(nullptr, Qt::Window);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        auto* print = new QPushButton(QStringLiteral("打印"), preview);
        preview->show();
        QPointer<QWidget> alive(preview);
        print->setFocus();
        QTest::keyClick(preview, Qt::Key_Escape);
        settle();
        QVERIFY(alive.isNull());
    }
};

HUJI_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
