#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "shell/frmdl.h"
#include "shell/frmver.h"
#include "shell/mainfrm.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// A stand-in working screen that leaves as a real one does.
void openStandIn(const QString& name) {
    auto* standIn = new QWidget();
    standIn->setObjectName(name);
    standIn->resize(200, 100);
    showScreen(standIn);
}

const QStringList kTopMenus = {QStringLiteral("guanli"), QStringLiteral("chaxun"), QStringLiteral("tongji"),
                               QStringLiteral("xitong"), QStringLiteral("bdb")};

QStringList entriesOf(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? action->objectName() + QStringLiteral(" -")
                                          : action->objectName() + QLatin1Char(' ') + action->text());
    }
    return entries;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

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
    void initTestCase() {
        for (const QString& entry :
             {QStringLiteral("ruhome"), QStringLiteral("hbaobiao"), QStringLiteral("qinguser")}) {
            registerOpener(entry, [entry] { openStandIn(QStringLiteral("standin_") + entry); });
        }
    }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void windowAndMenuTree() {
        mainfrm* window = fixture->login();
        QCOMPARE(window->windowTitle(), QStringLiteral("户籍管理系统"));
        QCOMPARE(window->workspace()->background().color(), QColor(255, 224, 192));
        QStringList titles;
        for (QAction* action : window->menuBar()->actions()) {
            titles << action->objectName() + QLatin1Char(' ') + action->text();
        }
        QCOMPARE(titles, (QStringList{"guanli 户籍管理(&M)", "chaxun 查询修改(&S)", "tongji 报表统计(&C)",
                                      "xitong 系统管理(&A)", "bdb 数据库管理(&D)"}));
        auto menu = [&](const char* name) { return window->findChild<QMenu*>(QLatin1String(name)); };
        QCOMPARE(entriesOf(menu("guanli")),
                 (QStringList{"ruhome 添加或迁入户口 [&H]", "chuhome 迁出户口 [&M]", "t1 -",
                              "rupeople 添加或迁入人口 [&A]", "chupeople 迁出人口 [&V]", "t2 -", "homezx 户口注销 [&O]",
                              "peoplezx 人口注销 [&D]", "t3 -", "card 打印户口卡 [&P]", "t4 -", "exit 退出 [&E]"}));
        QCOMPARE(entriesOf(menu("chaxun")), (QStringList{"chuhao 查询户号 [&N]", "ct1 -", "hxinxi 查询修改户信息 [&H]",
                                                         "rxinxi 查询修改人信息 [&P]", "ct2 -", "czhuzhi 查询住址 [&A]",
                                                         "t10 -", "chalist 列表查询 [&L]"}));
        QCOMPARE(entriesOf(menu("chalist")), (QStringList{"allh 全部户口列表 [&U]", "allp 全部人口列表 [&K]",
                                                          "qianchuh 已迁出户列表 [&T]", "qianchur 已迁出人列表 [&Y]"}));
        QCOMPARE(entriesOf(menu("tongji")), (QStringList{"hbaobiao 户口报表 [&H]", "pbaobiao 人口报表 [&P]"}));
        QCOMPARE(entriesOf(menu("xitong")), (QStringList{"userlist 用户列表 [&L]", "t11 -", "adduser 添加用户 [&A]",
                                                         "mfy 修改密码 [&M]", "del 删除用户 [&D]"}));
        QCOMPARE(entriesOf(menu("bdb")), (QStringList{"backupdb 备份数据库 [&B]", "qingdb 清空数据库 [&F]"}));
        QCOMPARE(entriesOf(menu("qingdb")),
                 (QStringList{"qinguser 清空用户数据 [&U]", "qinghu 清空户籍数据 [&H]", "qingall 清空全部数据 [&A]"}));
        for (QAction* action : window->findChildren<QAction*>()) {
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
        }
    }

    void toolbarAndStatusBar() {
        mainfrm* window = fixture->login(QStringLiteral("clerk"));
        const QStringList tips = {"添加或迁入户口", "添加或迁入人口", "查询住址", "备份数据库", "退出系统"};
        for (int i = 0; i < tips.size(); ++i) {
            auto* button = window->findChild<QToolButton*>(QStringLiteral("Command%1").arg(i + 1));
            QVERIFY(button != nullptr);
            QCOMPARE(button->toolTip(), tips[i]);
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Panel2"))->text(), QStringLiteral("2026-12-22"));
    }

    void rightsAfterLoginAndAfterEachRestore_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("ADMIN") << "ADMIN" << false;
        QTest::newRow("clerk") << "clerk" << false;
    }

    void rightsAfterLoginAndAfterEachRestore() {
        QFETCH(QString, user);
        QFETCH(bool, administrator);
        fixture->login(user);
        expectMenus(true, administrator);
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        QVERIFY(screen(QStringLiteral("standin_ruhome")) != nullptr);
        expectMenus(false, false);
        QVERIFY(actionEnabled(QStringLiteral("Command5")));
        QCOMPARE(statusText(), QStringLiteral("添加或迁入户口"));
        mainMenus().ReenableMainMenus();
        expectMenus(true, administrator);
        QCOMPARE(statusText(), QStringLiteral("添加或迁入户口"));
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
        QVERIFY(openMenu(menu));
        QCOMPARE(statusText(), status);
    }

    // Before the login has applied the rights: the administrator's entries are withheld.
    void newWindowWithholdsTheAdministratorEntries() {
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
        QCOMPARE(statusText(), QStringLiteral("恢复操作状态"));
        expectMenus(true, true);
        QCOMPARE(fixture->quitRequests(), 0);
    }

    void exitQuestionWhileAScreenIsOpen() {
        mainfrm* window = fixture->login();
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        QVERIFY(triggerAction(QStringLiteral("Command5")));
        QWidget* question = screen(QStringLiteral("exit1"));
        QVERIFY(question != nullptr);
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
        settle();
        QVERIFY(screen(QStringLiteral("exit1")) == question);
        QVERIFY(question->isVisible());

        QVERIFY(click(question, QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("exit1")) == nullptr);
        QVERIFY(window->isEnabled());
        QCOMPARE(statusText(), QStringLiteral("恢复操作状态"));
        QVERIFY(screen(QStringLiteral("standin_ruhome")) != nullptr);
        expectMenus(false, false);
        QCOMPARE(fixture->quitRequests(), 0);
    }

    // A screen that names no focus of its own opens with the focus in its first control, where typing goes.
    void screenOpensWithTheFocusInItsFirstControl() {
        fixture->login();
        auto* standIn = new QWidget();
        standIn->setObjectName(QStringLiteral("standin"));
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
        auto* frame = qobject_cast<QMdiSubWindow*>(standIn->parentWidget());
        QVERIFY(frame != nullptr);
        QVERIFY(!(frame->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(frame->systemMenu() == nullptr);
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
        QCOMPARE(fixture->quitRequests(), 1);
    }

    void closeControlAsksTheSameQuestion() {
        mainfrm* window = fixture->login();
        window->close();
        settle();
        QVERIFY(window->isVisible());
        QVERIFY(screen(QStringLiteral("exit1")) != nullptr);
        QCOMPARE(statusText(), QStringLiteral("·退出系统"));
        QCOMPARE(fixture->quitRequests(), 0);
    }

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
        resetSeams();
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                seen << QStringLiteral("no message box");
                return;
            }
            seen << box->windowTitle() << box->text() << QString::number(box->buttons().size())
                 << box->buttons().value(0)->text() << QString::number(box->icon() == QMessageBox::NoIcon);
            box->button(QMessageBox::Ok)->click();
        });
        ShowMessage(nullptr, QStringLiteral("第一句。\n第二句。"));
        QCOMPARE(seen, (QStringList{QStringLiteral("户籍管理系统"), QStringLiteral("第一句。\n第二句。"),
                                    QStringLiteral("1"), QStringLiteral("确定"), QStringLiteral("1")}));
    }

    // HUJI_SHOTS=<directory> renders the shell's windows to PNG files for a look at them.
    void screenshots() {
        const QString directory = qEnvironmentVariable("HUJI_SHOTS");
        if (directory.isEmpty()) {
            QSKIP("set HUJI_SHOTS to a directory to render the windows");
        }
        QDir().mkpath(directory);
        auto* login = new frmdl();
        login->show();
        QVERIFY(login->grab().save(directory + QStringLiteral("/frmdl.png")));
        delete login;
        frmver splash;
        splash.show();
        QVERIFY(splash.grab().save(directory + QStringLiteral("/frmver.png")));
        mainfrm* window = fixture->login();
        window->resize(1000, 650);
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
        QVERIFY(window->grab().save(directory + QStringLiteral("/mainfrm.png")));
        QVERIFY(triggerAction(QStringLiteral("Command5")));
        QVERIFY(screen(QStringLiteral("exit1"))->grab().save(directory + QStringLiteral("/exit1.png")));
    }

    void entriesWithoutAScreenDoNothing() {
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("mfy")));
        expectMenus(true, true);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }
};

HUJI_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
