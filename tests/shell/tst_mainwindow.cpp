#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <optional>

#include "shell/frmdl.h"
#include "shell/frmver.h"
#include "shell/mainfrm.h"
#include "shell/mainmenus.h"
#include "shell/menuentries.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

// Lets the optional travel through QVariant as a test data column and be read back with QFETCH. It
// stands outside the namespaces because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(std::optional<huji::MenuEntry>)

namespace {

// A stand-in working screen that leaves as a real one does.
void openStandIn(const QString& name) {
    auto* standIn = new QWidget();
    standIn->setObjectName(name);
    standIn->resize(200, 100);
    showScreen(standIn);
}

// Builds an entry whose parts all follow from its name: "ruhome" gets the caption "ruhome [&Z]"
// and opens a widget that screen() finds as "standin_ruhome". The opener captures the name by
// value, since it runs long after the reference passed in has gone. Unless told otherwise, the
// entry locks the menus while its screen is open.
MenuEntry standIn(MenuSection section, const QString& name, const QString& statusText, Lock lock = Lock::Menus) {
    return {.section = section,
            .name = name,
            .caption = name + QStringLiteral(" [&Z]"),
            .statusText = statusText,
            .lock = lock,
            .opener = [name] { openStandIn(QStringLiteral("standin_") + name); }};
}

// One entry in every section of the menus, the toolbar buttons' entries among them.
MenuEntries completeEntries(const QString& leftOut = QString()) {
    // Each section has exactly one entry here, so leaving out one name empties a whole section.
    // That is how the fault tests provoke a "has no entries" report.
    const std::vector<std::pair<MenuSection, QString>> onePerSection = {
        {MenuSection::HouseholdsIn, "ruhome"},     {MenuSection::HouseholdsOut, "chuhome"},
        {MenuSection::PersonsIn, "rupeople"},      {MenuSection::PersonsOut, "chupeople"},
        {MenuSection::Cancellations, "homezx"},    {MenuSection::Cards, "card"},
        {MenuSection::HouseholdNumbers, "chuhao"}, {MenuSection::Records, "hxinxi"},
        {MenuSection::Addresses, "czhuzhi"},       {MenuSection::Lists, "allh"},
        {MenuSection::Reports, "hbaobiao"},        {MenuSection::UserList, "userlist"},
        {MenuSection::Accounts, "adduser"},        {MenuSection::OperatorLog, "rizhi"},
        {MenuSection::Backup, "backupdb"},         {MenuSection::Clearing, "qinguser"}};
    MenuEntries entries;
    for (const auto& [section, name] : onePerSection) {
        // The default leftOut is an empty string, which matches none of the names, so the set is
        // then complete.
        if (name != leftOut) {
            entries.add(standIn(section, name, name));
        }
    }
    return entries;
}

}  // namespace

// Tests of the main window as an operator meets it. A test that needs a user's rights goes through
// fixture->login(); called without a name, it yields a window with the administrator's rights.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // Made anew in init() and dropped in cleanup(), so beeps, quit requests and status texts
    // counted by one test or data row do not reach the next.
    std::unique_ptr<RegisterFixture> fixture;

    // Compares the menus and the toolbar buttons that share their rights: Command1 to Command3 go
    // with the general menus, Command4 with the administrator's. Command5, the exit button, is
    // left out because it follows the lock and not the user, so tests check it themselves. A
    // failing QCOMPARE leaves only this helper; the calling test is marked failed but runs on.
    void expectMenus(bool general, bool administrator) {
        for (const QString& menu : {QStringLiteral("guanli"), QStringLiteral("chaxun"), QStringLiteral("tongji")}) {
            QCOMPARE(actionEnabled(menu), general);
        }
        QCOMPARE(actionEnabled(QStringLiteral("xitong")), administrator);
        QCOMPARE(actionEnabled(QStringLiteral("bdb")), administrator);
        for (const QString& button :
             {QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3")}) {
            QCOMPARE(actionEnabled(button), general);
        }
        QCOMPARE(actionEnabled(QStringLiteral("Command4")), administrator);
    }

  private Q_SLOTS:
    // The order matters for the two entries in Reports: the menu lists them as registered, and
    // windowAndMenuSkeleton expects hbaobiao before tongjiadmin. The four entries also cover three
    // kinds of lock: the default, none at all, and the one that takes in exit and window.
    void initTestCase() {
        registerEntry(standIn(MenuSection::HouseholdsIn, QStringLiteral("ruhome"), QStringLiteral("添加或迁入户口")));
        registerEntry(
            standIn(MenuSection::Reports, QStringLiteral("hbaobiao"), QStringLiteral("户口报表"), Lock::None));
        MenuEntry adminReport = standIn(MenuSection::Reports, QStringLiteral("tongjiadmin"), QStringLiteral("统计"));
        // Reports is a section every user may open, so this flag alone withholds the entry from a
        // clerk.
        adminReport.adminOnly = true;
        registerEntry(adminReport);
        registerEntry(standIn(MenuSection::Clearing, QStringLiteral("qinguser"),
                              QStringLiteral("清空数据库中的用户数据"), Lock::MenusExitAndWindow));
    }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // The shell's own menus, separators and exit entry, with the registered entries in their sections.
    void windowAndMenuSkeleton() {
        mainfrm* window = fixture->login();
        QCOMPARE(window->windowTitle(), QStringLiteral("户籍管理系统"));
        QCOMPARE(window->workspace()->background().color(), QColor(255, 224, 192));
        // Each item reads as its object name, a space and its caption; an empty menu name asks for
        // the top-level menus.
        QCOMPARE(menuItems(QString()), (QStringList{"guanli 户籍管理(&M)", "chaxun 查询修改(&S)", "tongji 报表统计(&C)",
                                                    "xitong 系统管理(&A)", "bdb 数据库管理(&D)"}));
        // The separators stand even where no entry was registered between them, so t1 to t4 follow
        // one another directly after the only entry of this menu.
        QCOMPARE(menuItems(QStringLiteral("guanli")),
                 (QStringList{"ruhome ruhome [&Z]", "t1 -", "t2 -", "t3 -", "t4 -", "exit 退出 [&E]"}));
        QCOMPARE(menuItems(QStringLiteral("chaxun")),
                 (QStringList{"ct1 -", "ct2 -", "t10 -", "chalist 列表查询 [&L]"}));
        // A submenu without registered entries still appears in its parent menu, but lists
        // nothing.
        QCOMPARE(menuItems(QStringLiteral("chalist")), QStringList{});
        QCOMPARE(menuItems(QStringLiteral("tongji")),
                 (QStringList{"hbaobiao hbaobiao [&Z]", "tongjiadmin tongjiadmin [&Z]"}));
        QCOMPARE(menuItems(QStringLiteral("xitong")), (QStringList{"t11 -", "t12 -"}));
        QCOMPARE(menuItems(QStringLiteral("bdb")), QStringList{"qingdb 清空数据库 [&F]"});
        QCOMPARE(menuItems(QStringLiteral("qingdb")), QStringList{"qinguser qinguser [&Z]"});
        // The letters in the captions are mnemonics only. findChildren searches the whole window,
        // so an entry in any submenu that gained a shortcut would fail here by name.
        for (QAction* action : window->findChildren<QAction*>()) {
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
        }
    }

    void toolbarAndStatusBar() {
        mainfrm* window = fixture->login(QStringLiteral("clerk"));
        const QStringList tips = {"添加或迁入户口", "添加或迁入人口", "查询住址", "备份数据库", "退出系统"};
        // The buttons are numbered from one: index 0 is Command1 and index 4 is Command5, the exit
        // button.
        for (int i = 0; i < tips.size(); ++i) {
            auto* button = window->findChild<QToolButton*>(QStringLiteral("Command%1").arg(i + 1));
            QVERIFY(button != nullptr);
            QCOMPARE(button->toolTip(), tips[i]);
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        // A literal date can match on any day only because the window does not show the machine's
        // own date here.
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Panel2"))->text(), QStringLiteral("2026-12-22"));
    }

    void rightsAfterLoginAndAfterEachRestore_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("admin") << "admin" << true;
        // The rights depend on the exact spelling: "ADMIN" logs in but is treated like a clerk.
        QTest::newRow("ADMIN") << "ADMIN" << false;
        QTest::newRow("clerk") << "clerk" << false;
    }

    // Walks one user through both ways of giving the menus back. Each must return exactly that
    // user's rights, so a clerk must not come out of a lock with the administrator's menus
    // enabled.
    void rightsAfterLoginAndAfterEachRestore() {
        QFETCH(QString, user);
        QFETCH(bool, administrator);
        fixture->login(user);
        expectMenus(true, administrator);
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        QVERIFY(screen(QStringLiteral("standin_ruhome")) != nullptr);
        expectMenus(false, false);
        // The default lock spares the exit button, so the operator can still leave with a screen
        // open.
        QVERIFY(actionEnabled(QStringLiteral("Command5")));
        QCOMPARE(statusText(), QStringLiteral("添加或迁入户口"));
        // Gives the rights back but leaves the status text of the last entry standing, unlike
        // RestoreMainMenus below, which also returns it to the idle text.
        mainMenus().ReenableMainMenus();
        expectMenus(true, administrator);
        QCOMPARE(statusText(), QStringLiteral("添加或迁入户口"));
        // Locked again first, because the menus are already enabled and the restore would
        // otherwise have nothing to prove.
        mainMenus().LockMainMenus();
        mainMenus().RestoreMainMenus();
        expectMenus(true, administrator);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }

    void menuTitlesTellWhatTheyAreFor_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("status");
        QTest::newRow("guanli") << "guanli"
                                << "对户籍进行管理";
        QTest::newRow("chaxun") << "chaxun"
                                << "查询修改信息";
        QTest::newRow("tongji") << "tongji"
                                << "报表与统计";
        QTest::newRow("xitong") << "xitong"
                                << "对系统进行管理";
        QTest::newRow("bdb") << "bdb"
                             << "数据库管理";
    }

    void menuTitlesTellWhatTheyAreFor() {
        QFETCH(QString, menu);
        QFETCH(QString, status);
        fixture->login();
        // Opening the menu is enough to change the status text; no entry has to be chosen.
        QVERIFY(openMenu(menu));
        QCOMPARE(statusText(), status);
    }

    // Before the login has applied the rights: the administrator's entries are withheld.
    void newWindowWithholdsTheAdministratorEntries() {
        // Constructed directly instead of through fixture->login(), so no user's rights have been
        // applied to it.
        mainfrm window;
        expectMenus(true, false);
        QVERIFY(actionEnabled(QStringLiteral("Command5")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }

    void exitEntriesAskTheQuestion_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("menu entry") << "exit";
        QTest::newRow("toolbar button") << "Command5";
    }

    // Both ways to the exit must behave alike: one beep, a disabled main window while the question
    // is open, and on cancelling a window that is enabled again with its earlier rights.
    void exitEntriesAskTheQuestion() {
        QFETCH(QString, entry);
        mainfrm* window = fixture->login();
        QVERIFY(triggerAction(entry));
        QVERIFY(screen(QStringLiteral("exit1")) != nullptr);
        QCOMPARE(fixture->beeps(), 1);
        QVERIFY(!window->isEnabled());
        QCOMPARE(statusText(), QStringLiteral("·退出系统"));
        QVERIFY(click(screen(QStringLiteral("exit1")), QStringLiteral("Command2")));
        QVERIFY(window->isEnabled());
        // Cancelling has a status text of its own; it neither returns to the idle text nor keeps
        // that of the question.
        QCOMPARE(statusText(), QStringLiteral("恢复操作状态"));
        expectMenus(true, true);
        QCOMPARE(fixture->quitRequests(), 0);
    }

    // The question must undo only what it did itself. After cancelling, the window is enabled
    // again, but the menus stay locked because the working screen below is still open.
    void exitQuestionWhileAScreenIsOpen() {
        mainfrm* window = fixture->login();
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        QVERIFY(triggerAction(QStringLiteral("Command5")));
        QWidget* question = screen(QStringLiteral("exit1"));
        QVERIFY(question != nullptr);
        // The question is a top-level window of its own and not a child in the workspace, so it
        // stays usable while the main window is disabled.
        QVERIFY(question->isWindow());
        QCOMPARE(question->windowTitle(), QStringLiteral("退出"));
        QCOMPARE(text(question, QStringLiteral("Label1")), QStringLiteral("确实要退出本系统？"));
        QCOMPARE(control<QWidget>(question, QStringLiteral("Image1"))->toolTip(), QStringLiteral("关闭"));
        QCOMPARE(text(question, QStringLiteral("Command1")), QStringLiteral("确定"));
        QCOMPARE(text(question, QStringLiteral("Command2")), QStringLiteral("取消"));
        QVERIFY(!(question->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(fixture->beeps(), 1);
        QVERIFY(!window->isEnabled());
        QCOMPARE(statusText(), QStringLiteral("·退出系统"));

        // Only its buttons answer it: closing it otherwise would leave the main window disabled.
        question->close();
        // Lets pending events run first, so that a close that takes effect late would be noticed
        // by the checks below.
        settle();
        QVERIFY(screen(QStringLiteral("exit1")) == question);
        QVERIFY(question->isVisible());

        QVERIFY(click(question, QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("exit1")) == nullptr);
        QVERIFY(window->isEnabled());
        QCOMPARE(statusText(), QStringLiteral("恢复操作状态"));
        QVERIFY(screen(QStringLiteral("standin_ruhome")) != nullptr);
        // Still locked on behalf of standin_ruhome; enabling the menus here would let a second
        // screen be opened over it.
        expectMenus(false, false);
        QCOMPARE(fixture->quitRequests(), 0);
    }

    // The exit question stays in front of the main window; the focus is on "确定" (leaving removes nothing),
    // Escape is "取消".
    void exitQuestionByKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("quits");
        // The second value is the number of quit requests expected: Enter presses the focused
        // Command1 and gives 1, Escape cancels and gives 0.
        QTest::newRow("Enter") << int(Qt::Key_Return) << 1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    }

    void exitQuestionByKeyboard() {
        QFETCH(int, key);
        QFETCH(int, quits);
        mainfrm* window = fixture->login();
        QVERIFY(triggerAction(QStringLiteral("Command5")));
        QWidget* question = screen(QStringLiteral("exit1"));
        QVERIFY(question != nullptr);
        // The transient parent is what keeps the question in front of the main window for the
        // window system.
        QCOMPARE(question->windowHandle()->transientParent(), window->windowHandle());
        QCOMPARE(focusedControl(question), QStringLiteral("Command1"));
        // The key goes to the focused control, as typing would, so the Enter row depends on the
        // focus checked just above.
        QTest::keyClick(question->focusWidget(), static_cast<Qt::Key>(key));
        settle();
        QCOMPARE(fixture->quitRequests(), quits);
        // Only a cancelled question hands the window back, so these checks apply to the Escape row
        // alone.
        if (quits == 0) {
            QVERIFY(screen(QStringLiteral("exit1")) == nullptr);
            QVERIFY(window->isEnabled());
            QCOMPARE(statusText(), QStringLiteral("恢复操作状态"));
        }
    }

    // A screen that names no focus of its own opens with the focus in its first control, where typing goes.
    void screenOpensWithTheFocusInItsFirstControl() {
        fixture->login();
        auto* standIn = new QWidget();
        standIn->setObjectName(QStringLiteral("standin"));
        // The label, the hidden box and the disabled box come first on purpose: none of them can
        // take typing, so the focus must pass over all three and land in Text1.
        auto* label = new QLabel(QStringLiteral("标签"), standIn);
        auto* hidden = new QLineEdit(standIn);
        hidden->hide();
        auto* locked = new QLineEdit(standIn);
        locked->setEnabled(false);
        auto* first = new QLineEdit(standIn);
        first->setObjectName(QStringLiteral("Text1"));
        auto* second = new QLineEdit(standIn);
        second->setObjectName(QStringLiteral("Text2"));
        for (QWidget* w : std::initializer_list<QWidget*>{label, hidden, locked, first, second}) {
            // Places each control by its position among the children, at heights 0, 30, 60, 90 and
            // 120. Creation order and order on screen agree, so "first" means the same by either
            // measure.
            w->move(0, 30 * static_cast<int>(standIn->children().indexOf(w)));
        }
        standIn->resize(200, 160);
        showScreen(standIn);
        settle();
        QCOMPARE(focusedControl(standIn), QStringLiteral("Text1"));

        // A screen that hands its focus to a box keeps that choice.
        auto* proxied = new QWidget();
        auto* other = new QLineEdit(proxied);
        other->setObjectName(QStringLiteral("Text3"));
        auto* chosen = new QLineEdit(proxied);
        chosen->setObjectName(QStringLiteral("Text4"));
        chosen->move(0, 40);
        // The proxy points to the second box; without it the rule tested above would choose Text3.
        proxied->setFocusProxy(chosen);
        proxied->resize(200, 100);
        showScreen(proxied);
        settle();
        QCOMPARE(focusedControl(proxied), QStringLiteral("Text4"));
    }

    void workingScreensHaveNoCloseControl() {
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        QWidget* standIn = screen(QStringLiteral("standin_ruhome"));
        // showScreen puts the widget into a subwindow of the workspace, so the frame with its
        // close button and system menu is the widget's parent.
        auto* frame = qobject_cast<QMdiSubWindow*>(standIn->parentWidget());
        QVERIFY(frame != nullptr);
        QVERIFY(!(frame->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(frame->systemMenu() == nullptr);
        // Removing the controls is not enough, since a close can also come from elsewhere. The
        // screen must survive it, because one that vanished without going through the leaving
        // functions would leave the menus locked.
        frame->close();
        settle();
        QVERIFY(screen(QStringLiteral("standin_ruhome")) != nullptr);
        QVERIFY(standIn->isVisible());
        discardScreen(standIn);
        QVERIFY(screen(QStringLiteral("standin_ruhome")) == nullptr);
    }

    void leavingAScreen_data() {
        QTest::addColumn<bool>("afterChange");
        QTest::addColumn<QString>("status");
        QTest::newRow("to idle") << false << "<就绪>";
        QTest::newRow("after a change") << true << "添加或迁入户口";
    }

    // Both ways of leaving remove the screen and return the clerk's rights; they differ in the
    // status text. leaveToIdle resets it, while leaveAfterChange keeps the text of the entry that
    // opened the screen.
    void leavingAScreen() {
        QFETCH(bool, afterChange);
        QFETCH(QString, status);
        fixture->login(QStringLiteral("clerk"));
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        QWidget* standIn = screen(QStringLiteral("standin_ruhome"));
        afterChange ? leaveAfterChange(standIn) : leaveToIdle(standIn);
        QVERIFY(screen(QStringLiteral("standin_ruhome")) == nullptr);
        expectMenus(true, false);
        QCOMPARE(statusText(), status);
    }

    void exitConfirmedEndsTheProgram() {
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("exit")));
        QVERIFY(click(screen(QStringLiteral("exit1")), QStringLiteral("Command1")));
        // The fixture counts the request, so the test goes on running after the program would have
        // ended.
        QCOMPARE(fixture->quitRequests(), 1);
    }

    // Closing the window is refused and turned into the exit question; the window stays visible
    // and nothing quits until the question is answered.
    void closeControlAsksTheSameQuestion() {
        mainfrm* window = fixture->login();
        window->close();
        settle();
        QVERIFY(window->isVisible());
        QVERIFY(screen(QStringLiteral("exit1")) != nullptr);
        QCOMPARE(statusText(), QStringLiteral("·退出系统"));
        QCOMPARE(fixture->quitRequests(), 0);
    }

    // The order is needed: hbaobiao has Lock::None and leaves the menus enabled, which is what
    // allows qinguser to be chosen next. The lock of qinguser then takes everything, including the
    // exit button that the default lock spares.
    void reportsDoNotLockAndClearingLocksEverything() {
        mainfrm* window = fixture->login();
        QVERIFY(triggerAction(QStringLiteral("hbaobiao")));
        expectMenus(true, true);
        QCOMPARE(statusText(), QStringLiteral("户口报表"));
        QVERIFY(triggerAction(QStringLiteral("qinguser")));
        QVERIFY(!window->isEnabled());
        QVERIFY(!actionEnabled(QStringLiteral("Command5")));
        expectMenus(false, false);
        QCOMPARE(statusText(), QStringLiteral("清空数据库中的用户数据"));
    }

    // The running program's message: no icon, one button 确定, the application's title when none is given.
    void realMessageBoxHasOnlyItsChineseOkButton() {
        // Undoes the replacements in force for the tests, so that ShowMessage opens a real
        // QMessageBox for the timer to find.
        resetSeams();
        QStringList seen;
        // Queued before ShowMessage, which blocks until the box is answered; the box's own event
        // loop runs the lambda. Capturing by reference is sound because the box is closed, and
        // seen is compared, before this function returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                // Recorded instead of asserted, so the final comparison fails with a readable
                // text.
                seen << QStringLiteral("no message box");
                return;
            }
            // Five values in order: title, text, number of buttons, caption of the first button,
            // and "1" if the box has no icon.
            seen << box->windowTitle() << box->text() << QString::number(box->buttons().size())
                 << box->buttons().value(0)->text() << QString::number(box->icon() == QMessageBox::NoIcon);
            box->button(QMessageBox::Ok)->click();
        });
        ShowMessage(nullptr, QStringLiteral("第一句。\n第二句。"));
        QCOMPARE(seen, (QStringList{QStringLiteral("户籍管理系统"), QStringLiteral("第一句。\n第二句。"),
                                    QStringLiteral("1"), QStringLiteral("确定"), QStringLiteral("1")}));
    }

    void screenshots() {
        HUJI_SHOTS_ONLY();
        auto* login = new frmdl();
        login->show();
        shoot(login, QStringLiteral("frmdl"));
        delete login;
        frmver splash;
        splash.show();
        shoot(&splash, QStringLiteral("frmver"));
        mainfrm* window = fixture->login();
        window->resize(1000, 650);
        // Opened first so that the picture shows the main window with a screen in its workspace
        // and its menus locked.
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        shoot(window, QStringLiteral("mainfrm"));
        QVERIFY(triggerAction(QStringLiteral("Command5")));
        shoot(screen(QStringLiteral("exit1")), QStringLiteral("exit1"));
    }

    // An entry of a general menu that only "admin" may choose is withheld as the administrator's menus are.
    void adminOnlyEntryOfAGeneralMenu_data() { rightsAfterLoginAndAfterEachRestore_data(); }

    void adminOnlyEntryOfAGeneralMenu() {
        QFETCH(QString, user);
        QFETCH(bool, administrator);
        fixture->login(user);
        // The menu around it is enabled for everyone, so the entry has to be withheld on its own,
        // while its neighbour hbaobiao stays available.
        QCOMPARE(actionEnabled(QStringLiteral("tongjiadmin")), administrator);
        QCOMPARE(actionEnabled(QStringLiteral("hbaobiao")), true);
        // Restoring must apply the right of the single entry again; simply enabling everything in
        // the general menus would hand it to the clerk.
        mainMenus().LockMainMenus();
        mainMenus().RestoreMainMenus();
        QCOMPARE(actionEnabled(QStringLiteral("tongjiadmin")), administrator);
        if (administrator) {
            QVERIFY(triggerAction(QStringLiteral("tongjiadmin")));
            QVERIFY(screen(QStringLiteral("standin_tongjiadmin")) != nullptr);
            QCOMPARE(statusText(), QStringLiteral("统计"));
        }
    }

    // Each row starts from the complete set, leaves out at most one name and adds at most one
    // entry. The fault texts are compared whole and in order, so a changed wording or sequence
    // needs a change here too.
    void entriesThatDoNotFitTheMenusAreFaults_data() {
        QTest::addColumn<QString>("leftOut");
        QTest::addColumn<std::optional<MenuEntry>>("added");
        QTest::addColumn<QStringList>("faults");
        // Test data must have exactly the type its column was declared with, so a plain MenuEntry
        // is wrapped before it is streamed into the row.
        const auto extra = [](MenuEntry entry) { return std::optional<MenuEntry>(std::move(entry)); };
        // Valid in itself; the next two rows copy it and spoil one property each, so that only one
        // fault can result.
        const MenuEntry report = standIn(MenuSection::Reports, QStringLiteral("tongji2"), QStringLiteral("统计"));
        QTest::newRow("complete") << QString() << std::optional<MenuEntry>() << QStringList();
        MenuEntry withoutOpener = report;
        withoutOpener.opener = nullptr;
        QTest::newRow("entry without opener")
            << QString() << extra(withoutOpener) << QStringList{"menu entry tongji2 has no opener"};
        MenuEntry withoutCaption = report;
        withoutCaption.caption.clear();
        // The message shows the name in quotes and the caption in brackets, so the missing caption
        // appears as "()".
        QTest::newRow("entry without caption")
            << QString() << extra(withoutCaption) << QStringList{"menu entry \"tongji2\" () lacks a name or a caption"};
        QTest::newRow("entry's name used twice")
            << QString() << extra(standIn(MenuSection::Reports, QStringLiteral("hbaobiao"), QStringLiteral("统计")))
            << QStringList{"menu entry hbaobiao takes a name already used in the main window"};
        QTest::newRow("entry named as a toolbar button")
            << QString() << extra(standIn(MenuSection::Reports, QStringLiteral("Command3"), QStringLiteral("统计")))
            << QStringList{"menu entry Command3 takes a name already used in the main window"};
        QTest::newRow("entry named as a separator")
            << QString() << extra(standIn(MenuSection::Reports, QStringLiteral("t1"), QStringLiteral("统计")))
            << QStringList{"menu entry t1 takes a name already used in the main window"};
        // 99 is cast to a value outside the known sections. The status text is empty too, yet only
        // the section is reported, so an entry may go without one.
        QTest::newRow("entry outside the menus")
            << QString() << extra(standIn(static_cast<MenuSection>(99), QStringLiteral("tongji2"), QString()))
            << QStringList{"menu entry tongji2 joins a section the menus do not have"};
        QTest::newRow("section left empty") << QStringLiteral("qinguser") << std::optional<MenuEntry>()
                                            << QStringList{"menu qingdb has no entries at place 1"};
        // One missing entry gives two faults: its section in chaxun is empty, and Command3 has
        // nothing to run.
        QTest::newRow("toolbar button without its entry")
            << QStringLiteral("czhuzhi") << std::optional<MenuEntry>()
            << QStringList{"menu chaxun has no entries at place 5",
                           "toolbar button Command3 runs entry czhuzhi, which is not registered"};
        // The same name returns in a section of the administrator's menus. Command3 now finds its
        // entry, but the button is for everyone and the entry is not, while the place in chaxun is
        // still empty.
        QTest::newRow("toolbar button for everyone running an administrator's entry")
            << QStringLiteral("czhuzhi")
            << extra(standIn(MenuSection::UserList, QStringLiteral("czhuzhi"), QStringLiteral("查询住址")))
            << QStringList{"menu chaxun has no entries at place 5",
                           "toolbar button Command3 and its entry czhuzhi disagree on who may use them"};
    }

    void entriesThatDoNotFitTheMenusAreFaults() {
        QFETCH(QString, leftOut);
        QFETCH(std::optional<MenuEntry>, added);
        QFETCH(QStringList, faults);
        MenuEntries entries = completeEntries(leftOut);
        // Added after the complete set, so in the rows with a name used twice it is the newcomer
        // that collides with a name already taken.
        if (added) {
            entries.add(*added);
        }
        QCOMPARE(entries.faults(), faults);
    }
};

// The generated moc code is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
HUJI_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
