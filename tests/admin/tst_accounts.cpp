/*
 * Drives the account screens as an operator would: a menu entry opens a screen, text goes into its
 * numbered boxes, a button is pressed, and then the message, focus, boxes, menus and stored rows
 * are checked. Every test starts from a register holding admin and clerk, with admin logged in.
 * Password results are read back over a separate connection, so they show what was stored and not
 * what the screen claims. Deletion takes two steps, the screen frmsc and then the question ts1,
 * and several tests act between the two.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "accountchecks.h"
#include "admin/install.h"
#include "shell/characterlimit.h"
#include "shell/mainfrm.h"
#include "shell/session.h"
#include "store/users.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// Each part of this password serves a check: the leading blank makes the trimmed form differ, the
// Latin letters make the upper-case form differ, and the quotes, Chinese text and emoji must
// survive storage unchanged. A plainer value would turn the rows that expect a refusal into
// successes.
const QString kClerkPassword = QStringLiteral(" a'b \"c\" 密码 😀");

// Gives the first column of the user table in row order. The tests compare the whole list, so an
// extra, missing or reordered account fails them, not only a wrong name.
QStringList userNames(const RegisterFixture& fixture) {
    QStringList names;
    for (const QStringList& row : fixture.rows(store::RegisterTable::Users)) {
        names << row.value(0);
    }
    return names;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init and cleanup around each run.
class AccountsTest : public QObject {
    Q_OBJECT

  private:
    // Built anew for each run, so the message and beep counts below start from zero and accounts
    // added by one row are not seen by the next.
    std::unique_ptr<RegisterFixture> fixture;

    // The result is null when the menu entry cannot be triggered as well as when no screen of that
    // name is found.
    QWidget* open(const QString& entry, const QString& name) {
        if (!triggerAction(entry)) {
            return nullptr;
        }
        return screen(name);
    }

    // Types the entries box by box, Text1 first; an empty entry leaves its box empty.
    static void fill(QWidget* window, const QStringList& entries) {
        // QVERIFY returns from this helper, not from the test that called it: a failed entry marks
        // the test as failed, but the caller still goes on to press its button.
        for (int i = 0; i < entries.size(); ++i) {
            QVERIFY(type(window, QStringLiteral("Text%1").arg(i + 1), entries.at(i)));
        }
    }

    // Reads Text1 up to the given count in the order in which fill writes them, so the result can
    // be compared directly with the list of entries that was typed.
    static QStringList boxes(QWidget* window, int count) {
        QStringList texts;
        for (int i = 1; i <= count; ++i) {
            texts << text(window, QStringLiteral("Text%1").arg(i));
        }
        return texts;
    }

    // Presses the button without judging the outcome: a refusal leaves a message, an accepted
    // password brings up ts1, and the caller looks for the one it expects. The returned screen is
    // null only if it did not open.
    QWidget* deleteScreenWith(const QString& name, const QString& password) {
        QWidget* frmsc = open(QStringLiteral("del"), QStringLiteral("frmsc"));
        if (frmsc != nullptr) {
            fill(frmsc, {name, password});
            click(frmsc, QStringLiteral("Command1"));
        }
        return frmsc;
    }

  private Q_SLOTS:
    void initTestCase() { admin::install(); }
    void init() {
        // Only clerk is added here; admin comes with the fixture and is the one logged in. Tests
        // on clerk therefore work on an account other than the session's own.
        fixture = std::make_unique<RegisterFixture>();
        fixture->seedUser(QStringLiteral("clerk"), kClerkPassword);
        fixture->login();
    }
    // Releases the fixture before the next init. Assigning over the old pointer would construct
    // the new fixture first, and two would exist at once for a moment.
    void cleanup() { fixture.reset(); }

    void screensLookAsDesigned_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("buttons");
        // Buttons are listed in pairs, control name then caption. The number of labels also sets
        // how many boxes are checked. Captions are compared exactly, so the ASCII colon after
        // 新增用户名 and the full-width colons elsewhere both matter.
        QTest::newRow("adduser") << "adduser"
                                 << "frmzj"
                                 << "新增用户" << QStringList{"新增用户名:", "用户密码：", "密码确认："}
                                 << QStringList{"Commok", "确定", "Commcancel", "取消"};
        QTest::newRow("mfy") << "mfy"
                             << "frmxg"
                             << "修改密码" << QStringList{"用户名：", "旧密码：", "新密码：", "密码确认："}
                             << QStringList{"Command1", "确定", "Command2", "取消"};
        QTest::newRow("del") << "del"
                             << "frmsc"
                             << "删除用户" << QStringList{"用户名：", "密码："}
                             << QStringList{"Command1", "确定", "Command2", "取消"};
    }

    void screensLookAsDesigned() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, buttons);
        QWidget* window = open(entry, name);
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), caption);
        // The screen lives inside the main window and is no top-level window of its own, unlike
        // the question ts1.
        QCOMPARE(window->window(), theMainWindow());
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(text(window, QStringLiteral("Label%1").arg(i + 1)), labels.at(i));
            auto* box = control<QLineEdit>(window, QStringLiteral("Text%1").arg(i + 1));
            QVERIFY(box != nullptr);
            QCOMPARE(characterLimit(box), 20);
            QCOMPARE(box->echoMode(), i == 0 ? QLineEdit::Normal : QLineEdit::Password);
            QVERIFY(box->text().isEmpty());
        }
        // Steps over the pairs: for adduser, i = 0 checks that Commok reads 确定 and i = 2 that
        // Commcancel reads 取消.
        for (int i = 0; i < buttons.size(); i += 2) {
            auto* button = control<QPushButton>(window, buttons.at(i));
            QVERIFY(button != nullptr);
            QCOMPARE(button->text(), buttons.at(i + 1));
            // In a dialog, Qt lets Enter press an auto-default button, so the property has to be
            // switched off explicitly to keep Enter in a box from submitting the form.
            QVERIFY(!button->autoDefault());
        }
        QCOMPARE(focusedControl(window), QStringLiteral("Text1"));
        // An open screen locks these menu entries while Command5 stays usable. Later tests look at
        // xitong alone to tell whether the lock is still on or has been lifted.
        QVERIFY(!actionEnabled(QStringLiteral("xitong")));
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QVERIFY(!actionEnabled(QStringLiteral("Command4")));
        QVERIFY(actionEnabled(QStringLiteral("Command5")));
    }

    void addUserRefusals_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("all empty") << QStringList{"", "", ""} << "用户名不能为空"
                                   << "Text1";
        // More than one thing is wrong in this row, which fixes the order of the checks: the name
        // comes before the passwords, so the mismatch of a and b is not mentioned.
        QTest::newRow("no name, passwords differ") << QStringList{"", "a", "b"} << "用户名不能为空"
                                                   << "Text1";
        // The name is trimmed before the empty check, so three blanks count as no name.
        QTest::newRow("name of blanks") << QStringList{"   ", "a", "a"} << "用户名不能为空"
                                        << "Text1";
        QTest::newRow("name of blanks, no password") << QStringList{" ", "", ""} << "用户名不能为空"
                                                     << "Text1";
        QTest::newRow("no password") << QStringList{"li", "", "a"} << "密码不能为空"
                                     << "Text2";
        QTest::newRow("no confirmation") << QStringList{"li", "a", ""} << "请确认密码"
                                         << "Text3";
        QTest::newRow("passwords differ") << QStringList{"li", "abc", "abd"} << "密码不一致，请重新输入"
                                          << "Text3";
        QTest::newRow("passwords differ in case") << QStringList{"li", "abc", "ABC"} << "密码不一致，请重新输入"
                                                  << "Text3";
        // Passwords are compared untrimmed: "abc " and "abc" are different, although the same
        // blank around a name would be ignored.
        QTest::newRow("passwords differ in blanks") << QStringList{"li", "abc ", "abc"} << "密码不一致，请重新输入"
                                                    << "Text3";
        QTest::newRow("existing user") << QStringList{"clerk", "x", "x"} << "对不起，此用户已存在"
                                       << "Text1";
        // Names clash without regard to Latin letter case, so CLERK is taken once clerk exists.
        // The last row adds blanks: "  admin " is trimmed first and then found.
        QTest::newRow("existing in other case") << QStringList{"CLERK", "x", "x"} << "对不起，此用户已存在"
                                                << "Text1";
        QTest::newRow("ADMIN") << QStringList{"ADMIN", "x", "x"} << "对不起，此用户已存在"
                               << "Text1";
        QTest::newRow("admin with blanks") << QStringList{"  admin ", "x", "x"} << "对不起，此用户已存在"
                                           << "Text1";
    }

    void addUserRefusals() {
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QWidget* frmzj = open(QStringLiteral("adduser"), QStringLiteral("frmzj"));
        QVERIFY(frmzj != nullptr);
        fill(frmzj, entries);
        QVERIFY(click(frmzj, QStringLiteral("Commok")));
        // Exactly one message: the first check that fails ends the attempt, and later ones do not
        // add warnings of their own.
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(focusedControl(frmzj), focus);
        // A refusal leaves the boxes as typed, so only the focused one needs correcting. That
        // includes the blanks in "  admin ": trimming applies to the value that is checked, not to
        // the text in the box.
        QCOMPARE(boxes(frmzj, 3), entries);
        QVERIFY(frmzj->isVisible());
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "clerk"}));
        QVERIFY(!actionEnabled(QStringLiteral("xitong")));
    }

    void addUserStoresTrimmedNameAndExactPassword_data() {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("plain") << "li"
                               << "pw"
                               << "li";
        // Only the outer blanks go: "  王 五 " is stored as "王 五", with the blank between the
        // characters kept.
        QTest::newRow("blanks around the name") << "  王 五 "
                                                << "pw"
                                                << "王 五";
        QTest::newRow("password with blanks and quotes") << "li"
                                                         << " it's \"x\" "
                                                         << "li";
        QTest::newRow("password of any script") << "li"
                                                << "Пароль密码😀ß"
                                                << "li";
    }

    void addUserStoresTrimmedNameAndExactPassword() {
        QFETCH(QString, typedName);
        QFETCH(QString, password);
        QFETCH(QString, storedName);
        QWidget* frmzj = open(QStringLiteral("adduser"), QStringLiteral("frmzj"));
        QVERIFY(frmzj != nullptr);
        fill(frmzj, {typedName, password, password});
        QVERIFY(click(frmzj, QStringLiteral("Commok")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("新用户添加成功！"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "clerk", storedName}));
        QVERIFY(passwordAccepted(storedName, password));
        // A longer password must fail too, which would catch a comparison that stops at the stored
        // length: for "pw" this tries "pwx".
        QVERIFY(!passwordAccepted(storedName, password.trimmed() + QStringLiteral("x")));
        // Picks whichever case change really alters the password. "pw" is tried as "PW", while one
        // already in upper case would be tried in lower case. A password without cased letters
        // would come out unchanged and fail the check, so each row needs at least one.
        QVERIFY(
            !passwordAccepted(storedName, password.toUpper() == password ? password.toLower() : password.toUpper()));
        // The screen is hidden and emptied; the menus come back, the status text stays.
        QVERIFY(!frmzj->isVisible());
        // Hiding does not destroy the screen, so its boxes can still be read through the same
        // pointer. They must be empty by now, because the next opening shows the same widget.
        QCOMPARE(boxes(frmzj, 3), (QStringList{"", "", ""}));
        QVERIFY(actionEnabled(QStringLiteral("xitong")));
        QVERIFY(actionEnabled(QStringLiteral("Command4")));
        QCOMPARE(statusText(), QStringLiteral("添加用户"));
    }

    void changePasswordRefusals_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Says whether the refusal also clears every box. It does when the account is unknown, and
        // the entries stay when a box is empty or a password is wrong.
        QTest::addColumn<bool>("emptied");
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << "请输入用户名"
                                   << "Text1" << false;
        QTest::newRow("no old password") << QStringList{"clerk", "", "n", "m"} << "请输入旧密码"
                                         << "Text2" << false;
        QTest::newRow("no new password") << QStringList{"clerk", "o", "", "m"} << "请输入新密码"
                                         << "Text3" << false;
        QTest::newRow("no confirmation") << QStringList{"clerk", "o", "n", ""} << "请确认密码"
                                         << "Text4" << false;
        // The name is unknown here as well, yet the mismatch is what gets reported: the entries
        // are compared with each other before the register is asked about the name.
        QTest::newRow("new passwords differ") << QStringList{"nobody", "o", "n", "N"} << "密码不一致"
                                              << "Text4" << false;
        QTest::newRow("unknown user") << QStringList{"nobody", "o", "n", "n"} << "系统中无此用户"
                                      << "Text1" << true;
        // Unlike the add and delete screens, this one does not treat a name of blanks as empty. It
        // passes the first check, is looked up, and ends as an unknown user with the boxes
        // cleared.
        QTest::newRow("name of blanks") << QStringList{"   ", "o", "n", "n"} << "系统中无此用户"
                                        << "Text1" << true;
        QTest::newRow("wrong old password") << QStringList{"clerk", "o", "n", "n"} << "旧密码不正确"
                                            << "Text2" << false;
        QTest::newRow("old password without its blanks")
            << QStringList{"clerk", kClerkPassword.trimmed(), "n", "n"} << "旧密码不正确"
            << "Text2" << false;
        // Works only while kAdminPassword contains an upper-case letter. Otherwise the lower-cased
        // text would be the right password and the change would succeed.
        QTest::newRow("admin's password in other case")
            << QStringList{"admin", kAdminPassword.toLower(), "n", "n"} << "旧密码不正确"
            << "Text2" << false;
    }

    void changePasswordRefusals() {
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, emptied);
        QWidget* frmxg = open(QStringLiteral("mfy"), QStringLiteral("frmxg"));
        QVERIFY(frmxg != nullptr);
        fill(frmxg, entries);
        QVERIFY(click(frmxg, QStringLiteral("Command1")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(focusedControl(frmxg), focus);
        // QStringList(4, QString()) is four null strings. QString treats null and empty as equal
        // in a comparison, so this matches boxes that hold "".
        QCOMPARE(boxes(frmxg, 4), emptied ? QStringList(4, QString()) : entries);
        QVERIFY(frmxg->isVisible());
        // Both accounts are checked whatever name the row typed, so a change that landed on the
        // wrong account would show as well.
        QVERIFY(passwordAccepted(QStringLiteral("clerk"), kClerkPassword));
        QVERIFY(passwordAccepted(QStringLiteral("admin"), kAdminPassword));
    }

    void changedPasswordLogsInAndOldDoesNot_data() {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        // The typed name and the stored account are separate columns: " CLERK " has to reach the
        // row clerk, and the password is then checked under the stored name.
        QTest::newRow("clerk, name in other case with blanks") << " CLERK "
                                                               << "clerk" << kClerkPassword << "新 'p' 😀";
        QTest::newRow("admin") << "admin"
                               << "admin" << kAdminPassword << "另一个口令";
        // Choosing the current password again is allowed and reported as a success.
        QTest::newRow("same password again") << "clerk"
                                             << "clerk" << kClerkPassword << kClerkPassword;
    }

    void changedPasswordLogsInAndOldDoesNot() {
        QFETCH(QString, typedName);
        QFETCH(QString, account);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QWidget* frmxg = open(QStringLiteral("mfy"), QStringLiteral("frmxg"));
        QVERIFY(frmxg != nullptr);
        fill(frmxg, {typedName, oldPassword, newPassword, newPassword});
        QVERIFY(click(frmxg, QStringLiteral("Command1")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("密码修改成功！"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QVERIFY(passwordAccepted(account, newPassword));
        // In the row that sets the same password again the old one must go on working, so its
        // refusal can be asserted only when the two differ.
        if (newPassword != oldPassword) {
            QVERIFY(!passwordAccepted(account, oldPassword));
        }
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "clerk"}));
        QVERIFY(!frmxg->isVisible());
        QCOMPARE(boxes(frmxg, 4), (QStringList{"", "", "", ""}));
        QVERIFY(actionEnabled(QStringLiteral("xitong")));
        QCOMPARE(statusText(), QStringLiteral("修改密码"));
        // Changing a password does not switch the session, whether the account was clerk's or
        // admin's own.
        QCOMPARE(session().CurrentUser, QStringLiteral("admin"));
    }

    void deleteRefusals_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("all empty") << QStringList{"", ""} << "请输入用户名"
                                   << "Text1" << false;
        QTest::newRow("name of blanks") << QStringList{"   ", "x"} << "请输入用户名"
                                        << "Text1" << false;
        QTest::newRow("no password") << QStringList{"clerk", ""} << "请输入密码"
                                     << "Text2" << false;
        QTest::newRow("unknown user") << QStringList{"nobody", "x"} << "系统中无此用户"
                                      << "Text1" << true;
        // After a wrong password the focus is on the button and not on a box, and both entries
        // stay.
        QTest::newRow("wrong password") << QStringList{"clerk", "x"} << "密码错误"
                                        << "Command1" << false;
        QTest::newRow("password in other case") << QStringList{"clerk", kClerkPassword.toUpper()} << "密码错误"
                                                << "Command1" << false;
        // Together with the next row this fixes the order: the password is verified before admin
        // is protected. Admin with "x" gets the password warning, and only the right password
        // brings up the refusal to delete admin.
        QTest::newRow("admin, wrong password") << QStringList{"admin", "x"} << "密码错误"
                                               << "Command1" << false;
        QTest::newRow("admin") << QStringList{"admin", kAdminPassword} << "不能删除admin"
                               << "Text1" << true;
        QTest::newRow("ADMIN") << QStringList{"ADMIN", kAdminPassword} << "不能删除admin"
                               << "Text1" << true;
        // The protection has to hold for each spelling the lookup accepts: " Admin " finds the
        // same account as admin, so comparing the raw text would let it through to the question.
        QTest::newRow("Admin with blanks") << QStringList{" Admin ", kAdminPassword} << "不能删除admin"
                                           << "Text1" << true;
    }

    void deleteRefusals() {
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, emptied);
        QWidget* frmsc = deleteScreenWith(entries.at(0), entries.at(1));
        QVERIFY(frmsc != nullptr);
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(focusedControl(frmsc), focus);
        QCOMPARE(boxes(frmsc, 2), emptied ? QStringList(2, QString()) : entries);
        // A refusal must stop before the question. The question beeps once when it opens, so a
        // count of zero confirms that it did not appear even briefly.
        QVERIFY(screen(QStringLiteral("ts1")) == nullptr);
        QCOMPARE(fixture->beeps(), 0);
        QVERIFY(frmsc->isEnabled());
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "clerk"}));
    }

    void confirmedDeletionRemovesTheAccount() {
        // A third account makes the result telling: the list must end as admin and li, so removing
        // too many rows or the wrong one would be noticed.
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("pw"));
        QWidget* frmsc = deleteScreenWith(QStringLiteral(" CLERK "), kClerkPassword);
        QVERIFY(frmsc != nullptr);
        // The question is a window of its own and is not counted among the fixture's messages. The
        // single message expected later is the report of success.
        QVERIFY(fixture->messages().isEmpty());
        QWidget* ts1 = screen(QStringLiteral("ts1"));
        QVERIFY(ts1 != nullptr);
        QVERIFY(ts1->isVisible());
        QVERIFY(ts1->isWindow());
        QCOMPARE(ts1->windowTitle(), QStringLiteral("删除用户"));
        QCOMPARE(text(ts1, QStringLiteral("Label1")), QStringLiteral("确实要删除此用户吗？"));
        QCOMPARE(text(ts1, QStringLiteral("Command1")), QStringLiteral("确定"));
        QCOMPARE(text(ts1, QStringLiteral("Command2")), QStringLiteral("取消"));
        QCOMPARE(fixture->beeps(), 1);
        // The screen and the main window are both disabled while the question waits, so that
        // neither can start a second action. Every way out of ts1 must enable them again.
        QVERIFY(!frmsc->isEnabled());
        QVERIFY(!theMainWindow()->isEnabled());

        QVERIFY(click(ts1, QStringLiteral("Command1")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("用户已经被成功删除！"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "li"}));
        QVERIFY(screen(QStringLiteral("ts1")) == nullptr);
        QVERIFY(!frmsc->isVisible());
        QVERIFY(theMainWindow()->isEnabled());
        QVERIFY(actionEnabled(QStringLiteral("xitong")));
        QCOMPARE(statusText(), QStringLiteral("删除用户"));

        // The screen opens again empty and usable.
        QCOMPARE(open(QStringLiteral("del"), QStringLiteral("frmsc")), frmsc);
        // Reopening brings back the same widget instead of a new one, so anything the first
        // deletion left behind, such as a disabled state or old text, would show here.
        QVERIFY(frmsc->isVisible());
        QVERIFY(frmsc->isEnabled());
        QCOMPARE(boxes(frmsc, 2), (QStringList{"", ""}));
        QCOMPARE(focusedControl(frmsc), QStringLiteral("Text1"));
        // A second deletion through the reused screen has to reach the question again, with the
        // new entries and not those of the first round.
        fill(frmsc, {QStringLiteral("li"), QStringLiteral("pw")});
        QVERIFY(click(frmsc, QStringLiteral("Command1")));
        QVERIFY(screen(QStringLiteral("ts1")) != nullptr);
    }

    void cancelledConfirmationKeepsTheEntries() {
        QWidget* frmsc = deleteScreenWith(QStringLiteral("clerk"), kClerkPassword);
        QVERIFY(frmsc != nullptr);
        QWidget* ts1 = screen(QStringLiteral("ts1"));
        QVERIFY(ts1 != nullptr);
        // The window system cannot close it: that would leave the main window disabled for good.
        QVERIFY(!ts1->close());
        // The refused close alone is not enough: after settle() the same question must still be
        // found and the main window must still be locked. Only the question's own buttons may end
        // that state.
        settle();
        QCOMPARE(screen(QStringLiteral("ts1")), ts1);
        QVERIFY(!theMainWindow()->isEnabled());
        QVERIFY(click(ts1, QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("ts1")) == nullptr);
        QVERIFY(fixture->messages().isEmpty());
        QVERIFY(frmsc->isVisible());
        QVERIFY(frmsc->isEnabled());
        QVERIFY(theMainWindow()->isEnabled());
        QCOMPARE(boxes(frmsc, 2), (QStringList{"clerk", kClerkPassword}));
        // Cancelling the question goes back one step, not two: the delete screen is still open, so
        // the menus stay locked and its status text remains.
        QVERIFY(!actionEnabled(QStringLiteral("xitong")));
        QCOMPARE(statusText(), QStringLiteral("删除用户"));
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "clerk"}));
        // "确定" can be pressed again at once.
        QVERIFY(click(frmsc, QStringLiteral("Command1")));
        QVERIFY(screen(QStringLiteral("ts1")) != nullptr);
        // One beep for each time the question was opened, so two after the second press.
        QCOMPARE(fixture->beeps(), 2);
    }

    // The password is checked again when the question is confirmed, not just when it is asked. The
    // name clerk still exists, but no row fits the name together with the old password, so the
    // answer is that there is no such user and the row stays.
    void accountGoneBeforeConfirmationDeletesNothing() {
        QWidget* frmsc = deleteScreenWith(QStringLiteral("clerk"), kClerkPassword);
        QVERIFY(frmsc != nullptr);
        {
            // Its password changes while the question waits.
            store::Connection db = store::OpenDatabase();
            // The connection lives only in this inner block, so it is gone before the confirmation
            // is clicked.
            store::users::updatePassword(db, QStringLiteral("clerk"), QStringLiteral("new"));
        }
        QVERIFY(click(screen(QStringLiteral("ts1")), QStringLiteral("Command1")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("系统中无此用户"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "clerk"}));
        // The question closes here, though nothing was deleted, and the screen returns cleared as
        // for an unknown user. A failing statement is treated differently: it leaves the question
        // open.
        QVERIFY(screen(QStringLiteral("ts1")) == nullptr);
        QVERIFY(frmsc->isVisible());
        QVERIFY(frmsc->isEnabled());
        QVERIFY(theMainWindow()->isEnabled());
        QCOMPARE(boxes(frmsc, 2), (QStringList{"", ""}));
        QCOMPARE(focusedControl(frmsc), QStringLiteral("Text1"));
        QVERIFY(!actionEnabled(QStringLiteral("xitong")));
        QCOMPARE(statusText(), QStringLiteral("删除用户"));
    }

    void cancelHidesEmptiesAndRestores_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<int>("boxCount");
        QTest::newRow("frmzj") << "adduser"
                               << "frmzj"
                               << "Commcancel" << 3;
        QTest::newRow("frmxg") << "mfy"
                               << "frmxg"
                               << "Command2" << 4;
        QTest::newRow("frmsc") << "del"
                               << "frmsc"
                               << "Command2" << 2;
    }

    void cancelHidesEmptiesAndRestores() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, cancel);
        QFETCH(int, boxCount);
        QWidget* window = open(entry, name);
        QVERIFY(window != nullptr);
        QStringList entries;
        for (int i = 0; i < boxCount; ++i) {
            // Fills the boxes with x0, x1 and so on. No box may start empty, or the later check
            // that cancelling emptied them would prove nothing for it.
            entries << QStringLiteral("x%1").arg(i);
        }
        fill(window, entries);
        QVERIFY(click(window, cancel));
        QVERIFY(!window->isVisible());
        QVERIFY(fixture->messages().isEmpty());
        // Cancelling puts back the ready text, whereas a completed action leaves its own name in
        // the status bar.
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("xitong")));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(open(entry, name), window);
        QVERIFY(window->isVisible());
        QCOMPARE(boxes(window, boxCount), QStringList(entries.size(), QString()));
        QCOMPARE(focusedControl(window), QStringLiteral("Text1"));
    }

    void userListShowsNamesReadAfresh() {
        QWidget* list = open(QStringLiteral("userlist"), QStringLiteral("frmuserlist"));
        QVERIFY(list != nullptr);
        QCOMPARE(list->windowTitle(), QStringLiteral("用户列表"));
        QCOMPARE(text(list, QStringLiteral("Command1")), QStringLiteral("退出(&X)"));
        QCOMPARE(statusText(), QStringLiteral("用户列表"));
        auto* grid = control<QTableView>(list, QStringLiteral("DataGrid1"));
        QVERIFY(grid != nullptr);
        // One column only: the grid lists names and must not show the stored password hashes next
        // to them.
        QCOMPARE(grid->model()->columnCount(), 1);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用户名"));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("clerk"));
        // The list is for reading only; an editable cell would let a name be altered without the
        // checks the other screens make.
        QVERIFY(!(grid->model()->flags(grid->model()->index(1, 0)) & Qt::ItemIsEditable));
        QVERIFY(click(list, QStringLiteral("Command1")));
        QVERIFY(screen(QStringLiteral("frmuserlist")) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("xitong")));

        // The account is added while the list is closed, so it can appear only if opening the list
        // reads the table again.
        fixture->seedUser(QStringLiteral("新来的"), QStringLiteral("pw"));
        list = open(QStringLiteral("userlist"), QStringLiteral("frmuserlist"));
        // Both pointers are fetched again. The closed list is no longer found by screen(), so
        // unlike the hidden screens above it must not be used through its old pointer.
        grid = control<QTableView>(list, QStringLiteral("DataGrid1"));
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->index(2, 0).data().toString(), QStringLiteral("新来的"));
    }

    void failedStatementChangesNothing_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        // The enum goes through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("statement");
        QTest::newRow("add user") << "adduser"
                                  << "frmzj" << QStringList{"li", "pw", "pw"} << int(faults::Statement::Insert);
        QTest::newRow("change password") << "mfy"
                                         << "frmxg" << QStringList{"clerk", kClerkPassword, "n", "n"}
                                         << int(faults::Statement::Update);
    }

    void failedStatementChangesNothing() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QFETCH(int, statement);
        // Only the given kind of statement on 用户表 is made to fail. Reads still work, so the screen
        // gets through its lookups and fails at the write itself.
        faults::failOn(QStringLiteral("用户表"), faults::Statement(statement));
        // Keeps whole rows and not just the names: after a failed password change the names would
        // look the same even if the stored password had been altered.
        const QList<QStringList> before = fixture->rows(store::RegisterTable::Users);
        QWidget* window = open(entry, name);
        QVERIFY(window != nullptr);
        fill(window, entries);
        QVERIFY(click(window, name == QLatin1String("frmzj") ? QStringLiteral("Commok") : QStringLiteral("Command1")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // Requires some text without fixing its wording, since this is the report of a failed
        // statement and not one of the screen's own refusals.
        QVERIFY(!fixture->lastMessage().text.isEmpty());
        QCOMPARE(fixture->rows(store::RegisterTable::Users), before);
        QVERIFY(window->isVisible());
        // The entries survive the failure and the screen stays open, so the operator can try again
        // without retyping.
        QCOMPARE(boxes(window, entries.size()), entries);
        QVERIFY(!actionEnabled(QStringLiteral("xitong")));
    }

    void failedDeletionKeepsTheConfirmation() {
        // Asking the question needs only reads, so ts1 still opens. The fault strikes when the
        // deletion is confirmed.
        faults::failOn(QStringLiteral("用户表"), faults::Statement::Delete);
        QWidget* frmsc = deleteScreenWith(QStringLiteral("clerk"), kClerkPassword);
        QVERIFY(frmsc != nullptr);
        QVERIFY(click(screen(QStringLiteral("ts1")), QStringLiteral("Command1")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(userNames(*fixture), (QStringList{"admin", "clerk"}));
        // The operator can still step back.
        QWidget* ts1 = screen(QStringLiteral("ts1"));
        // The question is still open after the failure, and with it the lock on the main window.
        // Its cancel button must therefore keep working, or the program could not be used any
        // further.
        QVERIFY(ts1 != nullptr);
        QVERIFY(click(ts1, QStringLiteral("Command2")));
        QVERIFY(frmsc->isEnabled());
        QVERIFY(theMainWindow()->isEnabled());
        QCOMPARE(boxes(frmsc, 2), (QStringList{"clerk", kClerkPassword}));
    }

    void screenshots() {
        HUJI_SHOTS_ONLY();
        const QList<std::pair<QString, QString>> screens = {
            {"userlist", "frmuserlist"}, {"adduser", "frmzj"}, {"mfy", "frmxg"}, {"del", "frmsc"}};
        for (const auto& [entry, name] : screens) {
            QWidget* window = open(entry, name);
            QVERIFY(window != nullptr);
            shoot(theMainWindow(), name);
            // The second picture is of the widget that directly holds the screen, without the rest
            // of the main window.
            shoot(window->parentWidget(), name + QStringLiteral("-alone"));
            // Each screen is left through its own button before the next one is opened, because an
            // open screen locks menu entries.
            QVERIFY(click(window, name == QLatin1String("frmzj")         ? QStringLiteral("Commcancel")
                                  : name == QLatin1String("frmuserlist") ? QStringLiteral("Command1")
                                                                         : QStringLiteral("Command2")));
        }
        // The question has no menu entry; it is reached only by giving a right name and password
        // on the delete screen.
        QWidget* frmsc = deleteScreenWith(QStringLiteral("clerk"), kClerkPassword);
        QVERIFY(frmsc != nullptr);
        shoot(screen(QStringLiteral("ts1")), QStringLiteral("ts1"));
    }
};

HUJI_TEST_MAIN(AccountsTest)
#include "tst_accounts.moc"
