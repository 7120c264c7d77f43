/*
 * Checks the main window's menus: their entries, order, status texts and locks. The screens are
 * installed once, while a new RegisterFixture comes with each test and each data row, so every
 * entry is tried from a fresh login. The helpers find menus and buttons by control name, trigger
 * one entry, then read the status text and the enabled states. The locking test takes its entries
 * from the slot of the same name ending in _data, which QtTest runs first.
 */
#include "app/launch.h"
#include "shell/mainfrm.h"
#include "shell/menuentries.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

// Makes Lock a metatype, as addColumn and QFETCH pass it through the test table. The macro has to
// stand outside every namespace, hence the qualified name.
Q_DECLARE_METATYPE(huji::Lock)

// The menus as the subsystems fill them in the running program.
class MenusTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // Each fault here is one the program refuses to start with.
    void everyEntryFitsTheMenus() { QCOMPARE(registeredEntries().faults(), QStringList()); }

    void menuTree() {
        // Each expected string holds the control's name, its caption and its access key, and the
        // lists are compared in order, so a moved entry fails just like a renamed one. chalist and
        // qingdb show up as entries of chaxun and bdb and are then read as menus of their own.
        fixture->login();
        QCOMPARE(menuItems(QStringLiteral("guanli")),
                 (QStringList{"ruhome 添加或迁入户口 [&H]", "chuhome 迁出户口 [&M]", "t1 -",
                              "rupeople 添加或迁入人口 [&A]", "chupeople 迁出人口 [&V]", "t2 -", "homezx 户口注销 [&O]",
                              "peoplezx 人口注销 [&D]", "t3 -", "card 打印户口卡 [&P]", "zhengming 开具证明 [&Z]",
                              "heyan 核验证明 [&J]", "t4 -", "exit 退出 [&E]"}));
        QCOMPARE(
            menuItems(QStringLiteral("chaxun")),
            (QStringList{"chuhao 查询户号 [&N]", "ct1 -", "hxinxi 查询修改户信息 [&H]", "rxinxi 查询修改人信息 [&P]",
                         "ct2 -", "czhuzhi 查询住址 [&A]", "t10 -", "chalist 列表查询 [&L]"}));
        QCOMPARE(menuItems(QStringLiteral("chalist")),
                 (QStringList{"allh 全部户口列表 [&U]", "allp 全部人口列表 [&K]", "qianchuh 已迁出户列表 [&T]",
                              "qianchur 已迁出人列表 [&Y]"}));
        QCOMPARE(menuItems(QStringLiteral("tongji")),
                 (QStringList{"hbaobiao 户口报表 [&H]", "pbaobiao 人口报表 [&P]", "tongjitu 人口统计 [&T]"}));
        QCOMPARE(menuItems(QStringLiteral("xitong")),
                 (QStringList{"userlist 用户列表 [&L]", "t11 -", "adduser 添加用户 [&A]", "mfy 修改密码 [&M]",
                              "del 删除用户 [&D]", "t12 -", "rizhi 操作日志 [&R]"}));
        QCOMPARE(menuItems(QStringLiteral("bdb")), (QStringList{"backupdb 备份数据库 [&B]", "huanyuan 恢复数据库 [&R]",
                                                                "daoru 导入数据 [&I]", "qingdb 清空数据库 [&F]"}));
        QCOMPARE(menuItems(QStringLiteral("qingdb")),
                 (QStringList{"qinguser 清空用户数据 [&U]", "qinghu 清空户籍数据 [&H]", "qingall 清空全部数据 [&A]"}));
    }

    void eachEntryTellsWhatItDoesAndLocksTheWindow_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Lock>("lock");
        // Three outcomes are covered: the reports hbaobiao and pbaobiao lock nothing, the three
        // entries that empty data lock the whole window, and the others lock the menus. Command1
        // and ruhome need separate rows because their status texts differ slightly.
        const QList<std::tuple<const char*, const char*, Lock>> entries = {
            {"ruhome", "添加或迁入户口", Lock::Menus},
            {"Command1", "添加、迁入户口", Lock::Menus},
            {"chuhome", "迁出户口", Lock::Menus},
            {"rupeople", "添加或迁入人口", Lock::Menus},
            {"Command2", "添加、迁入人口", Lock::Menus},
            {"chupeople", "迁出人口", Lock::Menus},
            {"homezx", "户口注销", Lock::Menus},
            {"peoplezx", "人口注销", Lock::Menus},
            {"card", "打印户口卡", Lock::Menus},
            {"chuhao", "查询户号", Lock::Menus},
            {"hxinxi", "查询修改户信息", Lock::Menus},
            {"rxinxi", "查询修改人信息", Lock::Menus},
            {"czhuzhi", "查询住址", Lock::Menus},
            {"Command3", "查询住址", Lock::Menus},
            {"allh", "户口列表", Lock::Menus},
            {"allp", "人口列表", Lock::Menus},
            {"qianchuh", "迁出户列表", Lock::Menus},
            {"qianchur", "迁出人列表", Lock::Menus},
            {"hbaobiao", "户口报表", Lock::None},
            {"pbaobiao", "人口报表", Lock::None},
            {"tongjitu", "人口统计", Lock::Menus},
            {"userlist", "用户列表", Lock::Menus},
            {"adduser", "添加用户", Lock::Menus},
            {"mfy", "修改密码", Lock::Menus},
            {"del", "删除用户", Lock::Menus},
            {"backupdb", "备份数据库", Lock::Menus},
            {"Command4", "备份数据库", Lock::Menus},
            {"huanyuan", "恢复数据库", Lock::Menus},
            {"daoru", "导入数据", Lock::Menus},
            {"qinguser", "清空数据库中的用户数据", Lock::MenusExitAndWindow},
            {"qinghu", "清空数据库中的户籍数据", Lock::MenusExitAndWindow},
            {"qingall", "清空数据库中的全部数据", Lock::MenusExitAndWindow},
        };
        for (const auto& [entry, status, lock] : entries) {
            // The entry's name doubles as the row's tag, so a failure report names the entry
            // concerned.
            QTest::newRow(entry) << QString::fromUtf8(entry) << QString::fromUtf8(status) << lock;
        }
    }

    void eachEntryTellsWhatItDoesAndLocksTheWindow() {
        QFETCH(QString, entry);
        QFETCH(QString, status);
        QFETCH(Lock, lock);
        mainfrm* window = fixture->login();
        QVERIFY(triggerAction(entry));
        QCOMPARE(statusText(), status);
        // Under Lock::Menus, as for ruhome, these five menus and Command1 to Command4 go off.
        // Under Lock::None, as for hbaobiao, they stay on.
        for (const char* menu : {"guanli", "chaxun", "tongji", "xitong", "bdb"}) {
            QCOMPARE(actionEnabled(QLatin1String(menu)), lock == Lock::None);
        }
        for (const char* button : {"Command1", "Command2", "Command3", "Command4"}) {
            QCOMPARE(actionEnabled(QLatin1String(button)), lock == Lock::None);
        }
        // Command5 and the window itself go off only under MenusExitAndWindow, as for qingall; a
        // screen that locks just the menus leaves both usable.
        QCOMPARE(actionEnabled(QStringLiteral("Command5")), lock != Lock::MenusExitAndWindow);
        QCOMPARE(window->isEnabled(), lock != Lock::MenusExitAndWindow);
    }
};

HUJI_TEST_MAIN(MenusTest)
#include "tst_menus.moc"
