/*
 * Drives the login dialog through its own controls and checks what an attempt leaves behind.
 * Before each test a fresh register with one extra user is prepared and the dialog is shown;
 * attempt() then fills both boxes and clicks Commok. Results are read from several places: the
 * messages and quit requests the fixture has recorded, the user held by session(), the screens
 * found by object name, and the actions of the main window. A refused login has to leave the
 * session empty and the dialog usable, while an accepted one leads from the dialog through a timed
 * splash to the main window.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "shell/characterlimit.h"
#include "shell/frmdl.h"
#include "shell/mainfrm.h"
#include "shell/session.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

// QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the slot of
// the same name, and init and cleanup run around each row, so no row sees what an earlier one did
// to the register.
class LoginTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    // Assigned anew by init. After an accepted login there is no frmdl screen any more, so
    // successfulLogins leaves this pointer alone once attempt() has returned.
    QWidget* dialog = nullptr;

    // QVERIFY returns from this helper, not from the test that called it. After a failed step the
    // caller still runs its own checks, with the failure already recorded.
    void attempt(const QString& name, const QString& password) {
        QVERIFY(type(dialog, QStringLiteral("Text1"), name));
        QVERIFY(type(dialog, QStringLiteral("Text2"), password));
        QVERIFY(click(dialog, QStringLiteral("Commok")));
    }

  private Q_SLOTS:
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // Twelve characters, within the 20 that Text2 accepts. The blanks at both ends, the two
        // kinds of quotes and the Chinese characters are there to show that a password is stored
        // and compared exactly as typed.
        fixture->seedUser(QStringLiteral("clerk"), QStringLiteral(" a'b \"c\" 密码 "));
        dialog = new frmdl();
        dialog->show();
    }
    void cleanup() { fixture.reset(); }

    void dialogLooksAsDesigned() {
        QCOMPARE(dialog->objectName(), QStringLiteral("frmdl"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("系统身份验证"));
        QCOMPARE(text(dialog, QStringLiteral("Label1")), QStringLiteral("欢迎使用户籍管理系统"));
        QCOMPARE(text(dialog, QStringLiteral("Label2")), QStringLiteral("用户名："));
        QCOMPARE(text(dialog, QStringLiteral("Label3")), QStringLiteral("密码："));
        QCOMPARE(characterLimit(control<QLineEdit>(dialog, QStringLiteral("Text1"))), 20);
        QCOMPARE(characterLimit(control<QLineEdit>(dialog, QStringLiteral("Text2"))), 20);
        QCOMPARE(control<QLineEdit>(dialog, QStringLiteral("Text2"))->echoMode(), QLineEdit::Password);
        QCOMPARE(focusedControl(dialog), QStringLiteral("Text1"));
        // Both flags matter: a push button placed in a QDialog is autoDefault unless told
        // otherwise, and Enter in a text box could then press it.
        for (const char* button : {"Commok", "Commcancel"}) {
            auto* b = control<QPushButton>(dialog, QLatin1String(button));
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
        // Tab order Text1, Text2, Commok, Commcancel.
        QWidget* next = control<QWidget>(dialog, QStringLiteral("Text1"));
        QStringList order;
        for (int i = 0; i < 4; ++i) {
            order << next->objectName();
            next = next->nextInFocusChain();
            // The focus chain also holds widgets that take no focus, such as the labels, and these
            // are stepped over. The chain is a ring, so this loop stops at the latest when it
            // comes back to Text1.
            while (next->focusPolicy() == Qt::NoFocus) {
                next = next->nextInFocusChain();
            }
        }
        QCOMPARE(order, (QStringList{QStringLiteral("Text1"), QStringLiteral("Text2"), QStringLiteral("Commok"),
                                     QStringLiteral("Commcancel")}));
    }

    void coloursFontsAndPasswordCharacters() {
        // The point is used as a pixel of the grabbed image, which equals widget coordinates at a
        // device pixel ratio of 1.
        const auto colourAt = [](QWidget* widget, QPoint point) { return widget->grab().toImage().pixelColor(point); };
        QCOMPARE(colourAt(dialog, QPoint(4, dialog->height() - 4)), QColor(192, 192, 0));
        for (const char* box : {"Text1", "Text2"}) {
            auto* edit = control<QLineEdit>(dialog, QLatin1String(box));
            // Sampled 6 pixels in from the right edge at half height, clear of the frame. The
            // boxes are still empty here, so no text can cover the point.
            QCOMPARE(colourAt(edit, QPoint(edit->width() - 6, edit->height() / 2)), QColor(0, 128, 0));
        }
        auto* welcome = control<QLabel>(dialog, QStringLiteral("Label1"));
        QCOMPARE(welcome->frameShape(), QFrame::Box);
        // alignment() may carry a vertical flag as well, so the bit is tested instead of comparing
        // the whole value.
        QVERIFY(welcome->alignment() & Qt::AlignHCenter);
        // 14.25 is why sizes are qreal and read with pointSizeF(); the integer pointSize() could
        // not hold the fraction.
        const QList<std::pair<const char*, qreal>> fonts = {{"Label1", 14.25}, {"Label2", 12}, {"Label3", 12}};
        for (const auto& [label, points] : fonts) {
            const QFont font = control<QLabel>(dialog, QLatin1String(label))->font();
            QCOMPARE(font.family(), QStringLiteral("宋体"));
            QCOMPARE(font.pointSizeF(), points);
        }
        // Four characters, one of them a blank, must show as four asterisks: the blank is masked
        // like the rest.
        QVERIFY(type(dialog, QStringLiteral("Text2"), QStringLiteral("ab 1")));
        QCOMPARE(control<QLineEdit>(dialog, QStringLiteral("Text2"))->displayText(), QStringLiteral("****"));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes mean that the dialog cannot be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }

    // Neither button is a default or escape button: Enter and Escape do nothing by themselves.
    void enterAndEscapeDoNothing() {
        // The boxes hold valid credentials on purpose. If a key did press Commok, the login would
        // succeed and show in the session and in the missing dialog; with empty boxes it would
        // only raise a message.
        QVERIFY(type(dialog, QStringLiteral("Text1"), QStringLiteral("admin")));
        QVERIFY(type(dialog, QStringLiteral("Text2"), kAdminPassword));
        for (const char* focus : {"Text1", "Text2", "Commok", "Commcancel"}) {
            QWidget* widget = control<QWidget>(dialog, QLatin1String(focus));
            widget->setFocus();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QTest::keyClick(widget, key);
            }
        }
        QVERIFY(fixture->messages().isEmpty());
        QVERIFY(session().CurrentUser.isEmpty());
        QCOMPARE(fixture->quitRequests(), 0);
        QVERIFY(screen(QStringLiteral("frmdl")) == dialog);
    }

    void registerThatCannotBeReadRefusesTheLogin() {
        // The register is lost after the dialog is already up, so the failure has to be met during
        // the attempt itself.
        fixture->loseRegister();
        attempt(QStringLiteral("admin"), kAdminPassword);
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The wording depends on where the register lives: one text for a database server, another
        // for a database file.
        QVERIFY(fixture->lastMessage().text.contains(RegisterFixture::onServer()
                                                         ? QStringLiteral("无法连接户籍数据库服务器")
                                                         : QStringLiteral("找不到户籍数据库文件")));
        QVERIFY(session().CurrentUser.isEmpty());
        QVERIFY(theMainWindow() == nullptr);
        QVERIFY(screen(QStringLiteral("frmdl")) == dialog);
        QCOMPARE(text(dialog, QStringLiteral("Text1")), QStringLiteral("admin"));
        QCOMPARE(fixture->quitRequests(), 0);
        // With a file register, the refused attempt must not have created a new file at the path
        // it failed to open. On a server there is no such file and the check passes at once.
        QVERIFY(RegisterFixture::onServer() || !QFile::exists(store::registerPath()));
    }

    // The last three columns describe the dialog after the refusal. The box at fault gets the
    // focus and ends up empty, while the other keeps its content: an unknown name clears Text1 and
    // leaves the password "x", a wrong password clears Text2 and leaves "admin".
    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("passwordAfter");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "请输入用户名"
                                    << "Text1"
                                    << ""
                                    << "";
        QTest::newRow("no password") << "admin"
                                     << ""
                                     << "请输入密码"
                                     << "Text2"
                                     << "admin"
                                     << "";
        QTest::newRow("unknown user") << "nobody"
                                      << "x"
                                      << "系统中无此用户"
                                      << "Text1"
                                      << ""
                                      << "x";
        // A name of three blanks does not count as empty. It is answered as an unknown user, not
        // with the request to enter a name.
        QTest::newRow("blanks only name") << "   "
                                          << "x"
                                          << "系统中无此用户"
                                          << "Text1"
                                          << ""
                                          << "x";
        QTest::newRow("wrong password") << "admin"
                                        << "wrong"
                                        << "您输入的密码不正确，请重新输入！"
                                        << "Text2"
                                        << "admin"
                                        << "";
        // The row tests something only while kAdminPassword contains a lowercase letter; otherwise
        // toUpper() would return the valid password.
        QTest::newRow("password in other case")
            << "admin" << kAdminPassword.toUpper() << "您输入的密码不正确，请重新输入！"
            << "Text2"
            << "admin"
            << "";
        // The seeded password without its outer blanks. It is refused, so passwords are not
        // trimmed, although names are.
        QTest::newRow("password without its blanks") << "clerk"
                                                     << "a'b \"c\" 密码"
                                                     << "您输入的密码不正确，请重新输入！"
                                                     << "Text2"
                                                     << "clerk"
                                                     << "";
    }

    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, nameAfter);
        QFETCH(QString, passwordAfter);
        attempt(name, password);
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(focusedControl(dialog), focus);
        QCOMPARE(text(dialog, QStringLiteral("Text1")), nameAfter);
        QCOMPARE(text(dialog, QStringLiteral("Text2")), passwordAfter);
        QVERIFY(session().CurrentUser.isEmpty());
        QVERIFY(theMainWindow() == nullptr);
    }

    // currentUser is the name expected in the session, which can differ from what was typed: "
    // admin " is stored as "admin" and still brings the administrator's rights.
    void successfulLogins_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("currentUser");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("admin") << "admin" << kAdminPassword << "admin" << true;
        QTest::newRow("admin with blanks") << "  admin " << kAdminPassword << "admin" << true;
        // Accepted with the same password, yet the session keeps the typed spelling and the rights
        // stay those of an ordinary user. The administrator is recognised by the exact spelling
        // "admin".
        QTest::newRow("ADMIN") << "ADMIN" << kAdminPassword << "ADMIN" << false;
        QTest::newRow("clerk, password with blanks and quotes") << "clerk"
                                                                << " a'b \"c\" 密码 "
                                                                << "clerk" << false;
    }

    void successfulLogins() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, currentUser);
        QFETCH(bool, administrator);
        attempt(name, password);
        QVERIFY(fixture->messages().isEmpty());
        QCOMPARE(session().CurrentUser, currentUser);
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
        // From here the splash stands in place of the dialog, while the main window already exists
        // behind it but is hidden.
        QWidget* splash = screen(QStringLiteral("frmver"));
        QVERIFY(splash != nullptr);
        QCOMPARE(splash->size(), QSize(400, 267));
        auto* timer = splash->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 3000);
        QVERIFY(timer->isSingleShot());
        mainfrm* window = theMainWindow();
        QVERIFY(window != nullptr);
        QVERIFY(!window->isVisible());
        // The rights are checked before the window appears, so it never shows menus the user may
        // not open.
        QCOMPARE(actionEnabled(QStringLiteral("xitong")), administrator);
        QCOMPARE(actionEnabled(QStringLiteral("bdb")), administrator);
        QCOMPARE(actionEnabled(QStringLiteral("Command4")), administrator);
        // Waiting runs the event loop, without which the splash timer could not fire. The limit of
        // 5000 ms leaves two seconds beyond the timer's 3000.
        QVERIFY(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
        QVERIFY(screen(QStringLiteral("frmver")) == nullptr);
        QCOMPARE(fixture->quitRequests(), 0);
    }

    void cancelEndsTheProgramWithoutTouchingTheRegister() {
        // Read before the click, so that a single changed byte in the register shows up in the
        // comparison afterwards.
        const QByteArray before = fixture->registerBytes();
        QVERIFY(click(dialog, QStringLiteral("Commcancel")));
        QCOMPARE(fixture->quitRequests(), 1);
        QCOMPARE(fixture->registerBytes(), before);
    }

    void closingTheDialogEndsTheProgram() {
        // Closing the window itself, not through Commcancel, must lead to the same single quit
        // request.
        dialog->close();
        QCOMPARE(fixture->quitRequests(), 1);
    }
};

// LoginTest has Q_OBJECT and is defined in a source file, so the moc output has to be included
// after the class.
HUJI_TEST_MAIN(LoginTest)
#include "tst_login.moc"
