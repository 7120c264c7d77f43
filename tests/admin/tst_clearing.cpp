/*
 * Drives the three clearing dialogs against a register that init seeds anew for each test. The
 * action qinguser opens ts6 for the accounts, qinghu opens ts7 for the household tables, and
 * qingall opens ts8 for both. A confirmed clearing first writes a copy of the register into the
 * backup folder and then clears its tables as one unit; a failure in either step leaves the
 * register bytes unchanged. An open dialog keeps the main window disabled until it is confirmed
 * with success or cancelled.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>

#include "accountchecks.h"
#include "admin/install.h"
#include "shell/mainfrm.h"
#include "shell/session.h"
#include "store/backups.h"
#include "store/paths.h"
#include "store/sqlitebackend.h"
#include "store/users.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

// These are the tables that qinghu and qingall empty and qinguser must leave alone. The user table
// is compared separately, because clearing it leaves one row behind.
const QList<RegisterTable> kRegisterTables = {RegisterTable::Households, RegisterTable::Persons,
                                              RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons};

}  // namespace

class ClearingTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // A register with a row in every table and an "admin" whose password is no longer the initial one.
    void seedEverything() {
        // A second account is needed to show that users are removed, since admin is there before
        // and after.
        fixture->seedUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        {
            // The inner block ends this connection before the next seeding call. The changed
            // password lets the tests tell a recreated admin from the old one.
            store::Connection db = store::OpenDatabase();
            store::users::updatePassword(db, QStringLiteral("admin"), QStringLiteral("改过的口令"));
        }
        fixture->seedHousehold(household(QStringLiteral("1-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("110"), QStringLiteral("张三"), QStringLiteral("1-1"))});
        // Household 2-2 stays in the household table although it is also recorded as moved out,
        // and the same holds for person 220. That gives two households and two persons, the counts
        // expected in the backup copy.
        fixture->seedHousehold(household(QStringLiteral("2-2"), QStringLiteral("李四")));
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-1-5"), QStringLiteral("北京"), QStringLiteral("2-2"), QStringLiteral("李四")});
        fixture->seedPerson(
            person(QStringLiteral("220"), QStringLiteral("王五"), QStringLiteral("1-1"), QStringLiteral("子")));
        fixture->seedMovedOutPerson({QStringLiteral("2026-2-2"), QStringLiteral("上海"), QStringLiteral("王五"),
                                     QStringLiteral("220"), QStringLiteral("1-1")});
    }

    // Counts rows in a given file instead of the live register, so a backup copy can be inspected.
    // The table name goes in through arg because SQL cannot bind identifiers. The result -1 for no
    // record cannot be mistaken for a real count.
    static int rowsIn(const QString& file, RegisterTable table) {
        store::Connection db(store::sqliteBackend(), file, true);
        QSqlQuery count = db.run(QStringLiteral("SELECT count(*) FROM %1").arg(store::tableName(table)));
        return store::RecordExists(count) ? count.value(0).toInt() : -1;
    }

    static QStringList copiesInBackupFolder() {
        return QDir(store::backups::backupDirectory()).entryList(QDir::Files, QDir::Name);
    }

    // The outer list follows the order of kRegisterTables, so results from before and after an
    // operation can be compared as a whole.
    QList<QList<QStringList>> registerRows() const {
        QList<QList<QStringList>> rows;
        for (RegisterTable table : kRegisterTables) {
            rows << fixture->rows(table);
        }
        return rows;
    }

    // Checks that the lock of an open dialog is gone. A failed check leaves this helper but not
    // the calling test, which is marked as failed and runs on.
    static void verifyMainWindowIdle() {
        QVERIFY(theMainWindow()->isEnabled());
        QVERIFY(actionEnabled(QStringLiteral("Command5")));
        for (const char* name : {"guanli", "chaxun", "tongji", "xitong", "bdb", "Command1", "Command4"}) {
            QVERIFY2(actionEnabled(QLatin1String(name)), name);
        }
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }

    static void addEntries() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("qinguser") << "qinguser"
                                  << "ts6";
        QTest::newRow("qinghu") << "qinghu"
                                << "ts7";
        QTest::newRow("qingall") << "qingall"
                                 << "ts8";
    }

  private Q_SLOTS:
    void initTestCase() { admin::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        seedEverything();
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    void dialogsLookAsDesignedAndLockTheMainWindow_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("status");
        QTest::newRow("ts6") << "qinguser"
                             << "ts6"
                             << "清空用户数据"
                             << "警告：此操作将清空全部用户数据"
                             << "清空数据库中的用户数据";
        QTest::newRow("ts7") << "qinghu"
                             << "ts7"
                             << "清空户籍数据"
                             << "警告：此操作将清空全部户籍数据"
                             << "清空数据库中的户籍数据";
        QTest::newRow("ts8") << "qingall"
                             << "ts8"
                             << "清空全部数据"
                             << "警告：此操作将清空数据库全部数据"
                             << "清空数据库中的全部数据";
    }

    void dialogsLookAsDesignedAndLockTheMainWindow() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, warning);
        QFETCH(QString, status);
        QVERIFY(triggerAction(entry));
        QWidget* dialog = screen(name);
        QVERIFY(dialog != nullptr);
        // The dialog must be a window of its own: disabling a widget also disables its child
        // widgets but not child windows, so the dialog stays usable while the main window is
        // locked.
        QVERIFY(dialog->isWindow());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isEnabled());
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(text(dialog, QStringLiteral("Label1")), warning);
        QCOMPARE(text(dialog, QStringLiteral("Label2")), QStringLiteral("继续吗？"));
        QVERIFY(!control<QLabel>(dialog, QStringLiteral("Image1"))->pixmap().isNull());
        auto* cancel = control<QPushButton>(dialog, QStringLiteral("Command1"));
        auto* confirm = control<QPushButton>(dialog, QStringLiteral("Command2"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QCOMPARE(confirm->text(), QStringLiteral("确定"));
        QVERIFY(cancel->x() < confirm->x());
        // With autoDefault off on both buttons, Enter does not press one of them by default, which
        // matters in a dialog that deletes data.
        QVERIFY(!cancel->autoDefault() && !confirm->autoDefault());
        QVERIFY(!theMainWindow()->isEnabled());
        QVERIFY(!actionEnabled(QStringLiteral("Command5")));
        QVERIFY(!actionEnabled(QStringLiteral("bdb")));
        QCOMPARE(statusText(), status);
        QCOMPARE(fixture->beeps(), 0);
    }

    // The two flags say which half of the data must go: ts6 the accounts, ts7 the household
    // tables, ts8 both. A half that is not flagged must stay the same row for row.
    void confirmClearsExactlyItsTables_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("usersCleared");
        QTest::addColumn<bool>("registerCleared");
        QTest::newRow("ts6") << "qinguser"
                             << "ts6"
                             << "用户数据已被全部清空" << true << false;
        QTest::newRow("ts7") << "qinghu"
                             << "ts7"
                             << "户籍数据已被全部清空" << false << true;
        QTest::newRow("ts8") << "qingall"
                             << "ts8"
                             << "数据库已被全部清空" << true << true;
    }

    void confirmClearsExactlyItsTables() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, usersCleared);
        QFETCH(bool, registerCleared);
        const QList<QStringList> usersBefore = fixture->rows(RegisterTable::Users);
        const QList<QList<QStringList>> registerBefore = registerRows();
        QVERIFY(triggerAction(entry));
        QVERIFY(click(screen(name), QStringLiteral("Command2")));
        QVERIFY(screen(name) == nullptr);
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        verifyMainWindowIdle();
        // The operator must stay logged in even when ts6 or ts8 has replaced the account in use.
        QCOMPARE(session().CurrentUser, QStringLiteral("admin"));

        if (usersCleared) {
            const QList<QStringList> users = fixture->rows(RegisterTable::Users);
            // Of admin and clerk, one row remains. The name alone would not show that the account
            // was reset, so the initial password must be accepted and the changed one refused.
            QCOMPARE(users.size(), 1);
            QCOMPARE(users[0][0], QStringLiteral("admin"));
            QVERIFY(passwordAccepted(QStringLiteral("admin"), kAdminPassword));
            QVERIFY(!passwordAccepted(QStringLiteral("admin"), QStringLiteral("改过的口令")));
        } else {
            QCOMPARE(fixture->rows(RegisterTable::Users), usersBefore);
            QVERIFY(passwordAccepted(QStringLiteral("admin"), QStringLiteral("改过的口令")));
        }
        if (registerCleared) {
            for (const QList<QStringList>& rows : registerRows()) {
                QVERIFY(rows.isEmpty());
            }
        } else {
            QCOMPARE(registerRows(), registerBefore);
        }
    }

    // The second round finds the household tables already empty. Deleting no rows must count as
    // success and give the same message as the first round.
    void clearingAnEmptyRegisterSucceeds() {
        QVERIFY(triggerAction(QStringLiteral("qinghu")));
        QVERIFY(click(screen(QStringLiteral("ts7")), QStringLiteral("Command2")));
        QVERIFY(triggerAction(QStringLiteral("qinghu")));
        QVERIFY(click(screen(QStringLiteral("ts7")), QStringLiteral("Command2")));
        QCOMPARE(fixture->messages().size(), 2);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("户籍数据已被全部清空"));
        verifyMainWindowIdle();
    }

    void cancelLeavesEveryTable_data() { addEntries(); }

    void cancelLeavesEveryTable() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        // Bytes are stricter than rows: a cancelled dialog may not write to the register file at
        // all.
        const QByteArray before = fixture->registerBytes();
        QVERIFY(triggerAction(entry));
        QWidget* dialog = screen(name);
        QVERIFY(dialog != nullptr);
        // The window system cannot close it: that would leave the main window disabled for good.
        QVERIFY(!dialog->close());
        settle();
        QCOMPARE(screen(name), dialog);
        QVERIFY(!theMainWindow()->isEnabled());
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        QVERIFY(screen(name) == nullptr);
        QVERIFY(fixture->messages().isEmpty());
        QCOMPARE(fixture->registerBytes(), before);
        verifyMainWindowIdle();
    }

    void failureRollsTheWholeClearingBack_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("statement");
        // The enum values travel through the data table as int, which QFETCH handles without extra
        // registration, and are cast back in the test.
        const int insert = int(faults::Statement::Insert);
        const int remove = int(faults::Statement::Delete);
        // The failure hits the insert of the new admin, so the rollback must bring back clerk and
        // the changed password.
        QTest::newRow("ts6, admin not recreated") << "qinguser"
                                                  << "ts6"
                                                  << "用户表" << insert;
        QTest::newRow("ts7, persons not deleted") << "qinghu"
                                                  << "ts7"
                                                  << "人口表" << remove;
        // A failure on the last table must undo the deletions already made in the tables before
        // it.
        QTest::newRow("ts7, last table not deleted") << "qinghu"
                                                     << "ts7"
                                                     << "人迁出表" << remove;
        QTest::newRow("ts8, admin not recreated") << "qingall"
                                                  << "ts8"
                                                  << "用户表" << insert;
        QTest::newRow("ts8, last table not deleted") << "qingall"
                                                     << "ts8"
                                                     << "人迁出表" << remove;
    }

    void failureRollsTheWholeClearingBack() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(int, statement);
        // The fault is set up before the snapshot, so whatever that does to the file is not taken
        // for a change made by the clearing.
        faults::failOn(table, faults::Statement(statement));
        const QByteArray before = fixture->registerBytes();
        QVERIFY(triggerAction(entry));
        QVERIFY(click(screen(name), QStringLiteral("Command2")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The start of the message is not compared here; the promise at its end is what the byte
        // comparison below checks.
        QVERIFY2(fixture->lastMessage().text.endsWith(QStringLiteral("\n数据库中的数据没有改变。")),
                 qPrintable(fixture->lastMessage().text));
        QCOMPARE(fixture->registerBytes(), before);
        // The dialog waits for another answer; "取消" gives the main window back.
        QWidget* dialog = screen(name);
        QVERIFY(dialog != nullptr);
        QVERIFY(!theMainWindow()->isEnabled());
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        verifyMainWindowIdle();
        QCOMPARE(fixture->registerBytes(), before);
    }

    void eachClearingFirstWritesACopyOfTheRegister_data() { addEntries(); }

    void eachClearingFirstWritesACopyOfTheRegister() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QVERIFY(triggerAction(entry));
        QVERIFY(click(screen(name), QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        // One copy is expected and nothing else. The stamp in its name is constant, so the test
        // depends on a fixed clock.
        QCOMPARE(copiesInBackupFolder(), QStringList{QStringLiteral("清空前-2026-12-22-090507.mdb")});
        const QString copy = store::backups::backupDirectory() + QStringLiteral("/清空前-2026-12-22-090507.mdb");
        store::verifyRegister(store::sqliteBackend(), copy);
        // The counts are those from before the clearing: households 1-1 and 2-2, persons 110 and
        // 220, users admin and clerk, and one moved-out person. A copy taken afterwards would hold
        // 1 user for ts6 and 0 households for ts7.
        QCOMPARE(rowsIn(copy, RegisterTable::Households), 2);
        QCOMPARE(rowsIn(copy, RegisterTable::Persons), 2);
        QCOMPARE(rowsIn(copy, RegisterTable::Users), 2);
        QCOMPARE(rowsIn(copy, RegisterTable::MovedOutPersons), 1);
    }

    void withoutACopyNothingIsCleared_data() { addEntries(); }

    void withoutACopyNothingIsCleared() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        // A file where the backup folder belongs: the folder can be neither made nor written.
        QFile blocker(store::backups::backupDirectory());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray before = fixture->registerBytes();
        QVERIFY(triggerAction(entry));
        QVERIFY(click(screen(name), QStringLiteral("Command2")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The message has three lines: why nothing was cleared, the cause with the folder in the
        // platform's separators, and the state of the data.
        QCOMPARE(
            fixture->lastMessage().text,
            QStringLiteral("清空前的自动备份没有成功，因此没有清空。\n无法建立备份文件夹：%1\n数据库中的数据没有改变。")
                .arg(QDir::toNativeSeparators(store::backups::backupDirectory())));
        QCOMPARE(fixture->registerBytes(), before);
        QWidget* dialog = screen(name);
        QVERIFY(dialog != nullptr);
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        verifyMainWindowIdle();
    }

    // Thirty older copies plus the new one make 31 of this kind, one more than may stay, so the
    // oldest has to go. The files of other kinds in the same folder neither count nor get removed.
    void onlyTheNewestThirtyCopiesOfAKindAreKept() {
        QVERIFY(QDir().mkpath(store::backups::backupDirectory()));
        QStringList older;
        for (int day = 1; day <= 30; ++day) {
            // arg pads the day to two digits, so 1 becomes 01 and the names sort in order of time.
            // Without the padding, day 10 would sort before day 2.
            older << QStringLiteral("清空前-2026-11-%1-120000.mdb").arg(day, 2, 10, QLatin1Char('0'));
        }
        const QStringList others = {QStringLiteral("每日-2026-11-01.mdb"), QStringLiteral("手工备份.mdb")};
        for (const QString& file : older + others) {
            QFile copy(store::backups::backupDirectory() + QLatin1Char('/') + file);
            QVERIFY(copy.open(QIODevice::WriteOnly));
        }
        QVERIFY(triggerAction(QStringLiteral("qinghu")));
        QVERIFY(click(screen(QStringLiteral("ts7")), QStringLiteral("Command2")));
        // mid(1) leaves out the copy of day 01, the one expected to be removed.
        QStringList expected = older.mid(1) + QStringList{QStringLiteral("清空前-2026-12-22-090507.mdb")} + others;
        // Both lists are sorted the same way, since the order QDir gives need not match that of
        // QStringList::sort.
        expected.sort();
        QStringList found = copiesInBackupFolder();
        found.sort();
        QCOMPARE(found, expected);
    }

    // There is no row for qinghu because it leaves the accounts alone.
    void withoutInitialPasswordAccountsAreNotCleared_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("ts6") << "qinguser"
                             << "ts6";
        QTest::newRow("ts8") << "qingall"
                             << "ts8";
    }

    void withoutInitialPasswordAccountsAreNotCleared() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        // Only the password's setting goes: the register's own settings stay.
        QSettings(store::settingsPath(), QSettings::IniFormat).remove(QStringLiteral("InitialAdminPassword"));
        const QByteArray before = fixture->registerBytes();
        QVERIFY(triggerAction(entry));
        QVERIFY(click(screen(name), QStringLiteral("Command2")));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(fixture->lastMessage().text.contains(QStringLiteral("InitialAdminPassword")));
        QCOMPARE(fixture->registerBytes(), before);
        QVERIFY(screen(name) != nullptr);
    }

    void screenshots() {
        HUJI_SHOTS_ONLY();
        const QList<std::pair<QString, QString>> dialogs = {{"qinguser", "ts6"}, {"qinghu", "ts7"}, {"qingall", "ts8"}};
        for (const auto& [entry, name] : dialogs) {
            // The dialog has to be cancelled at the end of each round, since an open one keeps the
            // main window disabled and the next action could not be used.
            QVERIFY(triggerAction(entry));
            QWidget* dialog = screen(name);
            shoot(dialog, name);
            QVERIFY(click(dialog, QStringLiteral("Command1")));
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its generated code has to be included
// below it.
HUJI_TEST_MAIN(ClearingTest)
#include "tst_clearing.moc"
