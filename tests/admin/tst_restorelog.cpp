// A restore brings the register's rows back, never an older log: the log only grows.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTableWidget>
#include <functional>

#include "admin/install.h"
#include "store/backups.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"
#include "support/fixture.h"
#include "support/logchecks.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

// What is done to the copy chosen, or to the current register, before the restore.
using Change = std::function<void(const QString& copy)>;

// The connection closes on return, so the change is complete in the file before the restore opens
// it.
void onTheCopy(const QString& copy, const QString& statement) {
    store::Connection db(store::sqliteBackend(), copy);
    db.run(statement);
}

// Goes through the program's own connection, so the statement reaches the register in use and
// leaves the copy as it was.
void onTheRegister(const QString& statement) {
    store::Connection db = store::OpenDatabase();
    db.run(statement);
}

// Lets a test cut the current log in relation to the copy's length without knowing how many rows
// the setup wrote.
qint64 logRowsOf(const QString& copy) {
    store::Connection db(store::sqliteBackend(), copy, true);
    QSqlQuery count = db.run(QStringLiteral("SELECT count(*) FROM 操作日志"));
    return store::RecordExists(count) ? count.value(0).toLongLong() : 0;
}

QStringList backupFolder() {
    return QDir(store::backups::backupDirectory()).entryList(QDir::Files, QDir::Name);
}

}  // namespace

// Needed for a Change to travel through a test data column, and placed at global scope as the
// macro requires.
Q_DECLARE_METATYPE(Change)

class RestoreLogTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // Household A-1 registered and copied; since then household B-2 and an account.
    QString copyThenWork() {
        store::Connection db = store::OpenDatabase();
        store::operations::createHousehold(
            db, actor(), household(QStringLiteral("A-1"), QStringLiteral("张三")),
            person(QStringLiteral("110"), QStringLiteral("张三"), QStringLiteral("A-1")));
        // The order matters: the copy is written between the two households, so the register's log
        // goes on from the point where the copy's stops. The copy is dated 2026-12-21 08:00, and
        // its path is returned so that the tests can alter it and find it in the grid.
        const QString copy =
            store::backups::writeCopy(store::backups::Kind::Daily, QDateTime(QDate(2026, 12, 21), QTime(8, 0)));
        store::operations::createHousehold(
            db, actor(), household(QStringLiteral("B-2"), QStringLiteral("李四")),
            person(QStringLiteral("220"), QStringLiteral("李四"), QStringLiteral("B-2")));
        store::operations::addUser(db, actor(), QStringLiteral("wang"), QStringLiteral("口令"));
        return copy;
    }

    // The restore as admin does it: the screen, the copy chosen by its file name, "恢复".
    static void restoreThroughTheScreen(const QString& copy) {
        // QVERIFY leaves this function alone when it fails, and it needs a function returning
        // void, so the outcome is read from the program's message afterwards.
        QVERIFY(triggerAction(QStringLiteral("huanyuan")));
        QWidget* restore = screen(QStringLiteral("frmhuanyuan"));
        QVERIFY(restore != nullptr);
        auto* grid = control<QTableWidget>(restore, QStringLiteral("DataGrid1"));
        bool chosen = false;
        // Column 5 of the grid holds the file name. The loop stops at the first match, and if no
        // row matches the test fails before "恢复" is clicked.
        for (int row = 0; row < grid->rowCount() && !chosen; ++row) {
            if (grid->item(row, 5)->text() == QFileInfo(copy).fileName()) {
                grid->selectRow(row);
                chosen = true;
            }
        }
        QVERIFY(chosen);
        QVERIFY(click(restore, QStringLiteral("Command1")));
    }

  private Q_SLOTS:
    void initTestCase() { admin::install(); }
    void init() {
        // Skipping here comes before the fixture is made, so the pointer stays null, and cleanup()
        // may reset a null pointer.
        if (RegisterFixture::onServer()) {
            QSKIP("copies are restored over the SQLite register only");
        }
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    // Every row the log had stays, in its place, and the restore's own row follows, chained to them.
    void restoreKeepsTheLogAndAddsItsOwnRow_data() {
        QTest::addColumn<Change>("change");
        // With no log table in the copy there is nothing to compare, so the restore is allowed,
        // and the current log must be carried over into a register that came without one.
        QTest::newRow("a copy made before the log was kept")
            << Change([](const QString& copy) { onTheCopy(copy, QStringLiteral("DROP TABLE 操作日志")); });
        // QFile::copy does not overwrite, so the old copy goes first. This is the longest
        // beginning there can be: the copy's log equals the current one, row for row.
        QTest::newRow("a copy whose log is the current one whole") << Change([](const QString& copy) {
            QVERIFY(QFile::remove(copy));
            QVERIFY(QFile::copy(store::registerPath(), copy));
        });
    }

    void restoreKeepsTheLogAndAddsItsOwnRow() {
        QFETCH(Change, change);
        const QString copy = copyThenWork();
        change(copy);
        // Read after the change and before the restore, so it holds exactly the rows that must
        // survive.
        const QList<QStringList> before = fixture->rows(RegisterTable::OperatorLog);
        restoreThroughTheScreen(copy);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QVERIFY(logKeptThenRestoreRow(*fixture, before));
    }

    // A copy whose log is not a beginning of the current one would put a shorter or another log in
    // its place: the restore is refused, the register stays as it was and no copy is written.
    void copyWhoseLogIsNotABeginningIsRefused_data() {
        QTest::addColumn<Change>("change");
        // The number of rows stays the same and one user name differs, so comparing lengths would
        // not find it; the contents have to be compared.
        QTest::newRow("a row of the copy's log altered") << Change([](const QString& copy) {
            onTheCopy(copy, QStringLiteral("UPDATE 操作日志 SET 用户 = '别人' WHERE 序号 = 1"));
        });
        // A register created anew with one row by another operator: its log is shorter than the
        // current one, yet it is not its beginning.
        QTest::newRow("another register's copy") << Change([](const QString& copy) {
            QVERIFY(QFile::remove(copy));
            store::createRegister(store::sqliteBackend(), copy, store::hashPassword(QStringLiteral("别的口令")));
            store::Connection other(store::sqliteBackend(), copy);
            store::oplog::record(other, actor(QStringLiteral("别人")),
                                 {store::oplog::kinds::kLogin, QStringLiteral("别人"), {}, {}});
        });
        // Here the register is changed and the copy left alone. If the copy's log has 3 rows
        // numbered from 1, rows 3 and up are deleted and 2 remain, one fewer than the copy has.
        QTest::newRow("the current log shortened to less than the copy's") << Change([](const QString& copy) {
            onTheRegister(QStringLiteral("DELETE FROM 操作日志 WHERE 序号 >= %1").arg(logRowsOf(copy)));
        });
        // An empty current log must not count as agreeing with every copy: the copy has rows that
        // the log lacks.
        QTest::newRow("the current log emptied")
            << Change([](const QString&) { onTheRegister(QStringLiteral("DELETE FROM 操作日志")); });
        // The table is dropped and created again, then given a row by another operator, so the
        // current log is well formed but its first row is not the copy's.
        QTest::newRow("the current log made anew") << Change([](const QString&) {
            onTheRegister(QStringLiteral("DROP TABLE 操作日志"));
            QVERIFY(store::addOperatorLog(store::registerPath()));
            store::Connection db = store::OpenDatabase();
            store::oplog::record(db, actor(QStringLiteral("别人")),
                                 {store::oplog::kinds::kLogin, QStringLiteral("别人"), {}, {}});
        });
    }

    void copyWhoseLogIsNotABeginningIsRefused() {
        QFETCH(Change, change);
        const QString copy = copyThenWork();
        change(copy);
        // Taken after the change, because several rows alter the register itself and the refusal
        // must keep it as they left it.
        const QByteArray before = fixture->registerBytes();
        // The list already holds the copy to be restored; if it stays the same, no copy of the
        // current register was saved before the refusal.
        const QStringList copies = backupFolder();
        restoreThroughTheScreen(copy);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY2(fixture->lastMessage().text.contains(QStringLiteral("不是当前操作日志的开头")),
                 qPrintable(fixture->lastMessage().text));
        QCOMPARE(fixture->registerBytes(), before);
        QCOMPARE(backupFolder(), copies);
        // The refusal must also leave no partly prepared register beside the real one.
        QVERIFY(!QFile::exists(store::registerPath() + QStringLiteral(".restoring")));
    }
};

HUJI_TEST_MAIN(RestoreLogTest)
#include "tst_restorelog.moc"
