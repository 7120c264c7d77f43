/*
 * Drives the login dialog by typing and clicking, then checks what the operator sees, what the
 * session holds and what the operation log records. Before a test, init() builds a new
 * RegisterFixture, which supplies the register, the clock, the recorded messages and the count of
 * quit requests, and then shows a new dialog on top of it. The waits after failed logins are
 * derived from log rows and measured against the fixture's clock, so tests either fail through the
 * dialog or write rows directly, then move the clock with passTime(). The splash screen after a
 * login runs on a real timer and is waited for in real time.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

#include "shell/characterlimit.h"
#include "shell/frmdl.h"
#include "shell/mainfrm.h"
#include "shell/session.h"
#include "store/connection.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
namespace kinds = huji::store::oplog::kinds;

namespace {

// Tests count forward and backward from this time without setting the clock first, so it has to
// equal the time at which the fixture's clock starts. If the two differ, the expected seconds left
// are wrong.
const QDateTime kStart(QDate(2026, 12, 22), QTime(9, 5, 7));

// Opens a connection of its own for the call, so it reads what has reached the register and not
// what the dialog holds in memory. The newest row comes first: first() is the latest attempt and
// last() the earliest.
QList<store::oplog::Row> wholeLog() {
    store::Connection db = store::OpenDatabase();
    return store::oplog::newestFirst(db, {}, std::nullopt, 1000);
}

// An empty log gives a default-made row instead of a crash, because value(0) tolerates a missing
// index; the comparison that follows then fails with readable text.
store::oplog::Row newestRow() {
    return wholeLog().value(0);
}

// Attempts written by another workstation, as its login dialog writes them.
void logAttempts(const QString& name, const QString& kind, int count, const QDateTime& at) {
    // All rows of one call carry the same time, so a failure and a login written with equal times
    // can be told apart only by the order of writing.
    store::Connection db = store::OpenDatabase();
    for (int i = 0; i < count; ++i) {
        // A login row has empty details, while a failed one carries the same reason the dialog
        // writes for a wrong password that brings no wait.
        store::oplog::record(db, {name, QStringLiteral("工作站2"), at},
                             {kind, name, QString(), kind == kinds::kLogin ? QString() : QStringLiteral("密码不正确")});
    }
}

// The text expected in LabelWait. Zero seconds means an empty label, not a line that says 0.
QString waitLine(int seconds) {
    return seconds == 0 ? QString() : QStringLiteral("登录失败次数过多，请等待 %1 秒后再试").arg(seconds);
}

}  // namespace

// Qt Test runs init() and cleanup() around every data row as well as every plain test, so no
// failure count, session or clock setting is meant to carry over from one row to the next.
class LoginTest : public QObject {
    Q_OBJECT

  private:
    // Has to exist before the dialog is made, since the dialog works on the register the fixture
    // sets up.
    std::unique_ptr<RegisterFixture> fixture;
    // Replaced by init() for each test. A successful login takes the dialog off the screen, so
    // tests look at the session, the log or other windows after that point and leave this pointer
    // alone.
    QWidget* dialog = nullptr;

    // Replaces both boxes and clicks 确定 once. While a wait is running that button is disabled, so
    // a test has to let the wait pass before it calls this again. A failed check in here returns
    // from this helper alone, and the calling test carries on.
    void attempt(const QString& name, const QString& password) {
        QVERIFY(type(dialog, QStringLiteral("Text1"), name));
        QVERIFY(type(dialog, QStringLiteral("Text2"), password));
        QVERIFY(click(dialog, QStringLiteral("Commok")));
    }

    bool loginEnabled() const { return control<QPushButton>(dialog, QStringLiteral("Commok"))->isEnabled(); }

    // The clock moves on and the dialog's countdown looks at it, as its timer does each second.
    void passTime(const QDateTime& now) {
        // The clock has to move before the timer fires, because the countdown works out the
        // seconds left from the clock and not from the number of ticks. One tick can therefore
        // take the label from 30 straight to 1.
        fixture->setNow(now);
        auto* timer = dialog->findChild<QTimer*>(QStringLiteral("waitTimer"));
        QVERIFY(timer != nullptr);
        // With no wait running the timer is stopped, and moving the clock is all there is to do.
        if (timer->isActive()) {
            QCOMPARE(timer->interval(), 1000);
            // QTimer::timeout is a private signal that code outside the class cannot emit, so it
            // is invoked by name. This runs the countdown at once instead of after a real second.
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        }
    }

  private Q_SLOTS:
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // The outer blanks and both kinds of quotes are deliberate test data: the password has to
        // match exactly as typed, so the login with the blanks succeeds and the one without them
        // is refused.
        fixture->seedUser(QStringLiteral("clerk"), QStringLiteral(" a'b \"c\" 密码 "));
        dialog = new frmdl();
        dialog->show();
    }
    void cleanup() { fixture.reset(); }

    // Pins the object names, captions, limits and tab order. The other tests find their controls
    // by these same names.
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
        // An auto-default button in a QDialog answers Enter, so both properties have to be off for
        // enterAndEscapeDoNothing() to hold.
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
            // The focus chain is a ring through all the widgets of the window, labels included.
            // Those that take no focus are skipped, as the Tab key skips them; otherwise the
            // labels would show up in the order.
            while (next->focusPolicy() == Qt::NoFocus) {
                next = next->nextInFocusChain();
            }
        }
        QCOMPARE(order, (QStringList{QStringLiteral("Text1"), QStringLiteral("Text2"), QStringLiteral("Commok"),
                                     QStringLiteral("Commcancel")}));
    }

    void coloursFontsAndPasswordCharacters() {
        // Reads the colour actually painted, so a palette that is set but covered by a style is
        // noticed too.
        const auto colourAt = [](QWidget* widget, QPoint point) { return widget->grab().toImage().pixelColor(point); };
        // Four pixels in from the lower left corner, where no control covers the background.
        QCOMPARE(colourAt(dialog, QPoint(4, dialog->height() - 4)), QColor(192, 192, 0));
        for (const char* box : {"Text1", "Text2"}) {
            auto* edit = control<QLineEdit>(dialog, QLatin1String(box));
            // Near the right end at half height, clear of the frame. The boxes are still empty
            // here, so no text can cover the point.
            QCOMPARE(colourAt(edit, QPoint(edit->width() - 6, edit->height() / 2)), QColor(0, 128, 0));
        }
        auto* welcome = control<QLabel>(dialog, QStringLiteral("Label1"));
        QCOMPARE(welcome->frameShape(), QFrame::Box);
        QVERIFY(welcome->alignment() & Qt::AlignHCenter);
        const QList<std::pair<const char*, qreal>> fonts = {{"Label1", 14.25}, {"Label2", 12}, {"Label3", 12}};
        for (const auto& [label, points] : fonts) {
            const QFont font = control<QLabel>(dialog, QLatin1String(label))->font();
            QCOMPARE(font.family(), QStringLiteral("宋体"));
            QCOMPARE(font.pointSizeF(), points);
        }
        // Four characters, one of them a blank, have to show as four asterisks: the blank is
        // masked like the rest.
        QVERIFY(type(dialog, QStringLiteral("Text2"), QStringLiteral("ab 1")));
        QCOMPARE(control<QLineEdit>(dialog, QStringLiteral("Text2"))->displayText(), QStringLiteral("****"));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal smallest and largest sizes are what keeps the operator from resizing the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }

    // Neither button is a default or escape button: Enter and Escape do nothing by themselves.
    void enterAndEscapeDoNothing() {
        // Valid credentials are filled in on purpose. If Enter reached 确定, the login would succeed
        // and set CurrentUser; if Escape reached the cancel button, a quit request would be
        // counted.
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

    // A lost register is reported once and leaves the dialog up with the name still typed, so the
    // operator can try again. The program neither quits nor builds the main window.
    void registerThatCannotBeReadRefusesTheLogin() {
        fixture->loseRegister();
        attempt(QStringLiteral("admin"), kAdminPassword);
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The wording depends on where the register is kept: a server that cannot be reached, or a
        // file that is not found.
        QVERIFY(fixture->lastMessage().text.contains(RegisterFixture::onServer()
                                                         ? QStringLiteral("无法连接户籍数据库服务器")
                                                         : QStringLiteral("找不到户籍数据库文件")));
        QVERIFY(session().CurrentUser.isEmpty());
        QVERIFY(theMainWindow() == nullptr);
        QVERIFY(screen(QStringLiteral("frmdl")) == dialog);
        QCOMPARE(text(dialog, QStringLiteral("Text1")), QStringLiteral("admin"));
        QCOMPARE(fixture->quitRequests(), 0);
        // For a register kept in a file, the failed attempt must not leave a new file at its path;
        // an empty register there would hide the loss.
        QVERIFY(RegisterFixture::onServer() || !QFile::exists(store::registerPath()));
    }

    // A register from before the log was kept, which could not be given one, has no failures to count.
    void registerWithoutItsLogStillLetsTheOperatorIn() {
        {
            // The inner block ends this connection's life before the login opens its own, so the
            // dropped table is not still held by the test.
            store::Connection db = store::OpenDatabase();
            db.run(QStringLiteral("DROP TABLE 操作日志"));
        }
        attempt(QStringLiteral("admin"), kAdminPassword);
        QCOMPARE(session().CurrentUser, QStringLiteral("admin"));
        QCOMPARE(fixture->messages().size(), 1);
        // The login goes through, and the single message is the warning that it could not be
        // logged.
        QVERIFY(fixture->lastMessage().text.startsWith(QStringLiteral("操作日志未能记下此次操作（登录）")));
    }

    // The boxes after a refusal follow the fault. An unknown name is cleared and gets the focus
    // while the password stays; a wrong password is cleared and gets the focus while the name
    // stays. Each row makes one attempt, too few for a wait to begin.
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
        // Three blanks are not an empty box: the name is looked up and not found, so the message
        // differs from that of the first row.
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
        // Works only while kAdminPassword has a lower-case letter; without one, toUpper() would
        // give back the right password.
        QTest::newRow("password in other case")
            << "admin" << kAdminPassword.toUpper() << "您输入的密码不正确，请重新输入！"
            << "Text2"
            << "admin"
            << "";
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
        // Exactly one message: checking stops at the first fault. With both boxes empty, only the
        // name is asked for.
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(focusedControl(dialog), focus);
        QCOMPARE(text(dialog, QStringLiteral("Text1")), nameAfter);
        QCOMPARE(text(dialog, QStringLiteral("Text2")), passwordAfter);
        QVERIFY(session().CurrentUser.isEmpty());
        QVERIFY(theMainWindow() == nullptr);
    }

    // Blanks around the name are dropped, so "  admin " becomes "admin". "ADMIN" gets in with the
    // same password and stays in capitals in CurrentUser, but without the administrator's actions:
    // the rights depend on the exact spelling.
    void successfulLogins_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("currentUser");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("admin") << "admin" << kAdminPassword << "admin" << true;
        QTest::newRow("admin with blanks") << "  admin " << kAdminPassword << "admin" << true;
        QTest::newRow("ADMIN") << "ADMIN" << kAdminPassword << "ADMIN" << false;
        QTest::newRow("clerk, password with blanks and quotes") << "clerk"
                                                                << " a'b \"c\" 密码 "
                                                                << "clerk" << false;
    }

    // Follows the hand-over after a login: the dialog goes, the splash screen comes, and the main
    // window already exists but stays hidden until the splash timer runs out.
    void successfulLogins() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, currentUser);
        QFETCH(bool, administrator);
        attempt(name, password);
        QVERIFY(fixture->messages().isEmpty());
        QCOMPARE(session().CurrentUser, currentUser);
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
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
        // The rights are checked while the window is still hidden, so the operator cannot see an
        // action that is about to be disabled.
        QCOMPARE(actionEnabled(QStringLiteral("xitong")), administrator);
        QCOMPARE(actionEnabled(QStringLiteral("bdb")), administrator);
        QCOMPARE(actionEnabled(QStringLiteral("Command4")), administrator);
        // This timer runs in real time, whatever the fixture's clock says: 3000 ms for the splash,
        // with two seconds to spare for a slow machine.
        QVERIFY(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
        QVERIFY(screen(QStringLiteral("frmver")) == nullptr);
        QCOMPARE(fixture->quitRequests(), 0);
    }

    // Each failure in a row from the third makes the name wait twice as long, up to half a minute; the
    // operator sees the refusal as ever, then 确定 held back with the seconds left, and the log says the wait.
    void waitGrowsWithEachFailureInARow() {
        // Failure n waits 2^(n-3) seconds from the third on, at most 30. The seventh gives 16, the
        // eighth would give 32 and is cut to 30, and the ninth stays there. The waits add up to 91
        // seconds, well inside the quarter of an hour in which failures count.
        const QList<int> waits = {0, 0, 1, 2, 4, 8, 16, 30, 30};
        QDateTime now = kStart;
        for (int wait : waits) {
            attempt(QStringLiteral("admin"), QStringLiteral("wrong"));
            QCOMPARE(fixture->lastMessage().text, QStringLiteral("您输入的密码不正确，请重新输入！"));
            // The row is read back after each refusal: the wait that an attempt brings about is
            // written in that attempt's own row.
            const store::oplog::Row row = newestRow();
            QCOMPARE(row.kind, kinds::kFailedLogin);
            QCOMPARE(row.user, QStringLiteral("admin"));
            QCOMPARE(row.record, QStringLiteral("admin"));
            QCOMPARE(row.details, wait == 0
                                      ? QStringLiteral("密码不正确")
                                      : QStringLiteral("密码不正确；登录失败次数过多，须等待 %1 秒后再试").arg(wait));
            QCOMPARE(loginEnabled(), wait == 0);
            QCOMPARE(text(dialog, QStringLiteral("LabelWait")), waitLine(wait));
            // One second before the end the button is still held. For a wait of 1 that moment is
            // the failure itself, which has just been checked.
            if (wait > 1) {
                passTime(now.addSecs(wait - 1));
                QVERIFY(!loginEnabled());
                QCOMPARE(text(dialog, QStringLiteral("LabelWait")), waitLine(1));
            }
            // Moves to the exact end of the wait and no further, so the button has to come back at
            // that second and not one later.
            now = now.addSecs(wait);
            passTime(now);
            QVERIFY(loginEnabled());
            QCOMPARE(text(dialog, QStringLiteral("LabelWait")), QString());
        }
        QCOMPARE(fixture->messages().size(), waits.size());
        // The right password is accepted as soon as the last wait is over, however many failures
        // came before it.
        attempt(QStringLiteral("admin"), kAdminPassword);
        QCOMPARE(session().CurrentUser, QStringLiteral("admin"));
    }

    // The seconds left are the wait for that many failures less the seconds gone by. Five failures
    // wait 4 seconds, so 2 are left after 2 and none after 4. Twenty failures wait 30, so 20 are
    // left after 10.
    void failuresLoggedAnywhereHoldTheNameBack_data() {
        QTest::addColumn<QString>("failedName");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<bool>("loginSince");
        QTest::addColumn<int>("secondsLeft");
        QTest::newRow("third failure this second") << "admin" << 3 << 0 << false << 1;
        QTest::newRow("fifth failure two seconds ago") << "admin" << 5 << 2 << false << 2;
        QTest::newRow("many failures") << "admin" << 20 << 10 << false << 20;
        // Failures of "ADMIN" hold back "admin" too, so changing the case of a name does not get
        // round the wait.
        QTest::newRow("many failures by the name in capitals") << "ADMIN" << 20 << 10 << false << 20;
        QTest::newRow("two failures only") << "admin" << 2 << 0 << false << 0;
        QTest::newRow("the wait is over") << "admin" << 5 << 4 << false << 0;
        // 901 seconds, the first whole second past the quarter of an hour; such failures no longer
        // count, even twenty of them.
        QTest::newRow("failures over a quarter of an hour ago") << "admin" << 20 << 15 * 60 + 1 << false << 0;
        QTest::newRow("a login since the failures") << "admin" << 20 << 10 << true << 0;
        QTest::newRow("another name's failures") << "clerk" << 20 << 10 << false << 0;
    }

    // The failures are read from the log, which every workstation writes; a name still waiting is not
    // checked at all, so that waiting attempts are not logged and tell nothing.
    void failuresLoggedAnywhereHoldTheNameBack() {
        QFETCH(QString, failedName);
        QFETCH(int, failures);
        QFETCH(int, secondsAgo);
        QFETCH(bool, loginSince);
        QFETCH(int, secondsLeft);
        const QDateTime failedAt = kStart.addSecs(-secondsAgo);
        logAttempts(failedName, kinds::kFailedLogin, failures, failedAt);
        if (loginSince) {
            // Written after the failures but with the same time, so the login has to count as the
            // later event although the clock readings are equal.
            logAttempts(failedName, kinds::kLogin, 1, failedAt);
        }
        const qsizetype rowsBefore = wholeLog().size();
        // The password is right, so nothing but the wait can keep the operator out. The blanks
        // around the name must not give it a count of its own.
        attempt(QStringLiteral(" admin "), kAdminPassword);
        // A name held back gets no message box; the label and the disabled button say it.
        QVERIFY(fixture->messages().isEmpty());
        if (secondsLeft > 0) {
            QVERIFY(session().CurrentUser.isEmpty());
            QCOMPARE(wholeLog().size(), rowsBefore);
            QVERIFY(!loginEnabled());
            QCOMPARE(text(dialog, QStringLiteral("LabelWait")), waitLine(secondsLeft));
            // The password stays in the box, so one more click on 确定 after the wait logs in
            // without any retyping.
            QCOMPARE(text(dialog, QStringLiteral("Text2")), kAdminPassword);
            passTime(kStart.addSecs(secondsLeft));
            QVERIFY(loginEnabled());
            QVERIFY(click(dialog, QStringLiteral("Commok")));
        }
        // Both paths end here: names that were not held back got in with the first click, the
        // others with the second.
        QCOMPARE(session().CurrentUser, QStringLiteral("admin"));
        QCOMPARE(newestRow().kind, kinds::kLogin);
    }

    // A name no account has is often a password typed into the wrong box: the log keeps only a short
    // digest of it, the same however the name's letters and blanks were typed, so its failures count too.
    void unknownNameIsLoggedOnlyAsItsDigest() {
        // One name in three spellings, differing in case and outer blanks. Exactly three are
        // needed: the first two failures bring no wait, so the loop can go on without moving the
        // clock, and the third brings the wait of 1 second checked below.
        const QStringList typed = {QStringLiteral("秘密Pass1"), QStringLiteral(" 秘密pass1"),
                                   QStringLiteral("秘密PASS1 ")};
        for (const QString& name : typed) {
            attempt(name, QStringLiteral("x"));
            QCOMPARE(fixture->lastMessage().text, QStringLiteral("系统中无此用户"));
        }
        const QList<store::oplog::Row> log = wholeLog();
        QCOMPARE(log.size(), typed.size());
        const QRegularExpression digest(QStringLiteral("^未知用户名（摘要 [0-9a-f]{16}）$"));
        for (const store::oplog::Row& row : log) {
            QCOMPARE(row.kind, kinds::kFailedLogin);
            QVERIFY2(digest.match(row.user).hasMatch(), qPrintable(row.user));
            // Comparing with the oldest row shows that all spellings give one digest.
            QCOMPARE(row.user, log.last().user);
            QCOMPARE(row.record, row.user);
            // None of the row's text fields may hold any part of what was typed, in whatever case.
            for (const QString& field : {row.user, row.record, row.related, row.details}) {
                QVERIFY(!field.contains(QStringLiteral("秘密"), Qt::CaseInsensitive));
                QVERIFY(!field.contains(QStringLiteral("pass1"), Qt::CaseInsensitive));
            }
        }
        QCOMPARE(log.first().details, QStringLiteral("系统中无此用户；登录失败次数过多，须等待 1 秒后再试"));
        QCOMPARE(text(dialog, QStringLiteral("LabelWait")), waitLine(1));

        // The button is held for the dialog as a whole, so this wait has to pass before even
        // another name can be tried.
        passTime(kStart.addSecs(1));
        attempt(QStringLiteral("nobody"), QStringLiteral("x"));
        const store::oplog::Row other = newestRow();
        QVERIFY(digest.match(other.user).hasMatch());
        // A different name gets a different digest and a count of its own: its first failure
        // carries no wait in the details.
        QVERIFY(other.user != log.first().user);
        QCOMPARE(other.details, QStringLiteral("系统中无此用户"));
    }

    // An unknown name is checked against a hash made as stored ones are, so that it takes as long.
    void unknownNameCostsWhatAnAccountDoes() {
        // The second column of the first account, which holds the password hash.
        const QString stored = fixture->rows(store::RegisterTable::Users).value(0).value(1);
        const QString standIn = store::hashOfNoAccount();
        // The hash starts with '$', so section 0 is empty, sections 1 to 3 hold the settings
        // compared below, and the salt and hash come after them. Those settings decide how long a
        // check takes.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        // Algorithm, version, memory, passes and lanes: everything but the salt and the hash.
        QCOMPARE(standIn.section(QLatin1Char('$'), 0, 3), stored.section(QLatin1Char('$'), 0, 3));
        QVERIFY(standIn != stored);
    }

    // Compares the register byte for byte, so even a log row written on cancelling would be
    // noticed.
    void cancelEndsTheProgramWithoutTouchingTheRegister() {
        const QByteArray before = fixture->registerBytes();
        QVERIFY(click(dialog, QStringLiteral("Commcancel")));
        QCOMPARE(fixture->quitRequests(), 1);
        QCOMPARE(fixture->registerBytes(), before);
    }

    // Closing the window has to count as one quit request, just as the cancel button does;
    // otherwise the program would run on with no window.
    void closingTheDialogEndsTheProgram() {
        dialog->close();
        QCOMPARE(fixture->quitRequests(), 1);
    }
};

// The test class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has
// to be included below, after the class is complete.
HUJI_TEST_MAIN(LoginTest)
#include "tst_login.moc"
