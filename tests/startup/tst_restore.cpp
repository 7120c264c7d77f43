/*
 * Exercises the copies of the register from writing to putting back, through the window
 * frmhuanyuan and directly through store::backups. The usual course is to seed a household, write
 * a copy, change the register, restore, and compare row counts or whole file bytes. Refused
 * restores must leave the register byte for byte as it was, and a successful one saves the current
 * register first and keeps its log. The last tests cover the daily copy, which a login starts and
 * which has to be waited for. Tests that complete a restore apply to the SQLite file and are
 * skipped on a server.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTableWidget>

#include "app/launch.h"
#include "output/reportwindow.h"
#include "shell/dailycopy.h"
#include "shell/frmdl.h"
#include "shell/mainfrm.h"
#include "store/backups.h"
#include "store/errors.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/paths.h"
#include "store/sqlitebackend.h"
#include "support/fixture.h"
#include "support/journals.h"
#include "support/logchecks.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

// The fixture's starting time as it is written in the name of the copy saved before a restore,
// such as 恢复前-2026-12-22-090507.mdb. It has to agree with the fixture's clock.
const QString kNow = QStringLiteral("2026-12-22-090507");

QString inBackupFolder(const QString& file) {
    return store::backups::backupDirectory() + QLatin1Char('/') + file;
}

// A file that cannot be opened gives empty bytes. Comparing the result with bytes known to be
// non-empty therefore also shows that the file still exists.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Collects the household numbers printed on the report's first page, in page order: they are the
// texts of control Text3 in Section1. Later pages are not read, which is enough for the one or two
// households seeded here.
QStringList householdColumn(const output::ReportWindow* report) {
    QStringList numbers;
    for (const output::PlacedText& text : report->renderer().pageContents(0)) {
        if (text.section == QLatin1String("Section1") && text.control == QLatin1String("Text3")) {
            numbers << text.text;
        }
    }
    return numbers;
}

}  // namespace

class RestoreTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // The register as it was copied: household A-1 with its head; since then B-2 has come.
    QString copyThenChange() {
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("110"), QStringLiteral("张三"), QStringLiteral("A-1"))});
        // Dated the day before the fixture's today, which gives it the name 每日-2026-12-21.mdb. It
        // holds one household and one person.
        const QString copy =
            store::backups::writeCopy(store::backups::Kind::Daily, QDateTime(QDate(2026, 12, 21), QTime(8, 0)));
        // Added after the copy, so the register now has two households and three persons. The
        // counts 1 and 1 against 2 and 3 tell the tests which of the two they are looking at.
        fixture->seedHousehold(
            household(QStringLiteral("B-2"), QStringLiteral("李四")),
            {person(QStringLiteral("220"), QStringLiteral("李四"), QStringLiteral("B-2")),
             person(QStringLiteral("221"), QStringLiteral("李五"), QStringLiteral("B-2"), QStringLiteral("子"))});
        return copy;
    }

    static QWidget* openRestore() {
        // Gives null when the entry is disabled as well as when the window did not appear, so
        // callers check one result for both.
        return triggerAction(QStringLiteral("huanyuan")) ? screen(QStringLiteral("frmhuanyuan")) : nullptr;
    }

    // Finds the copy by the file name in column 5 and selects its row, as the place of a copy in
    // the list is not fixed. Returns false, with the selection untouched, when no such file is
    // listed.
    static bool chooseCopy(QWidget* restore, const QString& fileName) {
        auto* grid = control<QTableWidget>(restore, QStringLiteral("DataGrid1"));
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 5)->text() == fileName) {
                grid->selectRow(row);
                return true;
            }
        }
        return false;
    }

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // Logged in here, so the tests can go straight to the menus.
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    void restoreIsAnAdministratorsEntry() {
        // Dropped before the new one is made: assigning directly would build the second fixture
        // while the first is still alive.
        fixture.reset();
        fixture = std::make_unique<RegisterFixture>();
        fixture->seedUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        fixture->login(QStringLiteral("clerk"));
        QVERIFY(!actionEnabled(QStringLiteral("bdb")));
        fixture->login(QStringLiteral("admin"));
        QVERIFY(openRestore() != nullptr);
        QCOMPARE(statusText(), QStringLiteral("恢复数据库"));
        // While the restore window is open the database menu is locked, so it cannot be started a
        // second time; closing the window with Command2 gives the menu back.
        QVERIFY(!actionEnabled(QStringLiteral("bdb")));
        QVERIFY(click(screen(QStringLiteral("frmhuanyuan")), QStringLiteral("Command2")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("bdb")));
    }

    void aGoodCopyIsPutBackAfterTheCurrentRegisterIsSaved() {
        if (RegisterFixture::onServer()) {
            QSKIP("a restore replaces the SQLite file; a server's register is filled with --copy-register-to-server");
        }
        copyThenChange();
        // Joins the copy in the backup folder to show that a file which is no register is still
        // listed, with a remark in place of its counts.
        QFile damaged(inBackupFolder(QStringLiteral("损坏.mdb")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(5000, 'x'));
        // Closed now so that all 5000 bytes are on disk before the window reads the folder.
        damaged.close();
        QWidget* restore = openRestore();
        QVERIFY(restore != nullptr);
        QList<QStringList> listed = gridRows(restore);
        QCOMPARE(listed.size(), 2);
        // The copy's time comes from its name; a file of another name has its own time.
        std::sort(listed.begin(), listed.end(), [](const QStringList& a, const QStringList& b) { return a[5] > b[5]; });
        // Sorted by name, descending, because the damaged file carries the real time of its
        // writing and its place in the list could vary. Column 2 is compared with itself here, as
        // the size gets its own check below.
        QCOMPARE(listed[0],
                 (QStringList{QStringLiteral("2026-12-21"), QStringLiteral("每日自动备份"), listed[0][2],
                              QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("每日-2026-12-21.mdb")}));
        const qint64 bytes = QFileInfo(inBackupFolder(QStringLiteral("每日-2026-12-21.mdb"))).size();
        // Sizes are rounded up to whole KB: the damaged file's 5000 bytes give (5000 + 1023) /
        // 1024, which is 5 in whole numbers.
        QCOMPARE(listed[0][2], QStringLiteral("%1 KB").arg((bytes + 1023) / 1024));
        QCOMPARE(listed[1][2], QStringLiteral("5 KB"));
        // mid(1) leaves out the time, which for this file comes from the real clock and cannot be
        // foretold.
        QCOMPARE(listed[1].mid(1), (QStringList{QStringLiteral("其他"), listed[1][2], QStringLiteral("不是户籍数据库"),
                                                QStringLiteral("不是户籍数据库"), QStringLiteral("损坏.mdb")}));

        // Asked first; "取消" changes nothing.
        QVERIFY(chooseCopy(restore, QStringLiteral("每日-2026-12-21.mdb")));
        // Set before the click, because the question is asked and answered while the click is
        // being handled.
        fixture->answerQuestion(false);
        QVERIFY(click(restore, QStringLiteral("Command1")));
        QCOMPARE(fixture->questions().size(), 1);
        QCOMPARE(fixture->questions().last().text,
                 QStringLiteral("确定用 2026-12-21 的副本（每日自动备份，1 户，1 人）替换当前的数据库吗？\n"
                                "当前的数据库会先自动备份。"));
        QCOMPARE(fixture->questions().last().first, QStringLiteral("恢复"));
        QCOMPARE(fixture->questions().last().second, QStringLiteral("取消"));
        // Two households means the refusal left the register as it was; the copy has only one.
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 2);

        // The window is still open with the same row selected, so the copy need not be chosen
        // again.
        fixture->answerQuestion(true);
        QVERIFY(click(restore, QStringLiteral("Command1")));
        QCOMPARE(fixture->lastMessage().text,
                 QStringLiteral("数据库已恢复。\n恢复前的数据库已保存为 恢复前-%1.mdb").arg(kNow));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        // One household and one person are the copy's contents; B-2 and its two persons, added
        // later, are gone from the register.
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 1);
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 1);
        QVERIFY(screen(QStringLiteral("frmhuanyuan")) == nullptr);
        QVERIFY(actionEnabled(QStringLiteral("bdb")));
        // The working file beside the register must not outlast a finished restore.
        QVERIFY(!QFile::exists(store::registerPath() + QStringLiteral(".restoring")));

        // The register as it was before is itself a copy now, and can be put back the same way.
        restore = openRestore();
        const QList<QStringList> after = gridRows(restore);
        // The daily copy, the damaged file and the copy saved just before the restore.
        QCOMPARE(after.size(), 3);
        const QString savedName = QStringLiteral("恢复前-%1.mdb").arg(kNow);
        const auto saved =
            std::find_if(after.begin(), after.end(), [&](const QStringList& row) { return row[5] == savedName; });
        QVERIFY(saved != after.end());
        // The time shown is read from the file name: 2026-12-22-090507 becomes 2026-12-22
        // 09:05:07.
        QCOMPARE(saved->mid(0, 2),
                 (QStringList{QStringLiteral("2026-12-22 09:05:07"), QStringLiteral("恢复数据库前自动备份")}));
        // Two households and three persons, the state just before the restore, so the saved copy
        // was taken before anything was replaced.
        QCOMPARE(saved->mid(3, 2), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        QVERIFY(chooseCopy(restore, QStringLiteral("恢复前-%1.mdb").arg(kNow)));
        // The yes given earlier still holds, so the question needs no new answer.
        QVERIFY(click(restore, QStringLiteral("Command1")));
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 2);
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 3);
    }

    void aFileThatIsNoRegisterIsRefused() {
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")));
        // No copy has been written in this test, so the backup folder has to be made by hand.
        QVERIFY(QDir().mkpath(store::backups::backupDirectory()));
        QFile damaged(inBackupFolder(QStringLiteral("每日-2026-12-20.mdb")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // A SQLite file begins with these 15 characters and a zero byte. The zeros that follow
        // complete that beginning, so a look at the first 16 bytes alone would accept the file;
        // the rest holds no database.
        damaged.write("SQLite format 3");
        damaged.write(QByteArray(5000, '\0'));
        damaged.close();
        const QByteArray before = fixture->registerBytes();
        QWidget* restore = openRestore();
        QVERIFY(chooseCopy(restore, QStringLiteral("每日-2026-12-20.mdb")));
        QVERIFY(click(restore, QStringLiteral("Command1")));
        // The refusal comes before the operator is asked to confirm anything.
        QVERIFY(fixture->questions().isEmpty());
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(fixture->lastMessage().text,
                 QStringLiteral("文件 每日-2026-12-20.mdb 不是本系统的户籍数据库（格式不对或已损坏），不能用它恢复"));
        QCOMPARE(fixture->registerBytes(), before);
        // No 恢复前 copy has appeared: the current register is not saved for a restore that cannot
        // take place.
        QCOMPARE(QDir(store::backups::backupDirectory()).entryList(QDir::Files),
                 QStringList{QStringLiteral("每日-2026-12-20.mdb")});
        // The window stays open, so another copy can be chosen.
        QCOMPARE(screen(QStringLiteral("frmhuanyuan")), restore);
    }

    // Looking at the copies, and restoring one, never writes a copy: a journal lying beside it (here
    // one SQLite would play) is not the copy's own, as copies are written whole.
    void copiesAreReadAsTheyLie() {
        if (RegisterFixture::onServer()) {
            QSKIP("copies are restored over the SQLite register only");
        }
        const QString copy = copyThenChange();
        const QByteArray copyBytes = bytesOf(copy);
        // Yields the journal that belongs to a deletion broken off midway in the register, which
        // is another file than the copy.
        const CutShort other = cutShortChange(fixture->registerBytes(), {QStringLiteral("DELETE FROM 户口表")});
        // An empty journal would be ignored by SQLite and the test would then prove nothing.
        QVERIFY(!other.journal.isEmpty());
        // SQLite looks for a rollback journal under the database's name with -journal added.
        // Opening the copy in the ordinary way could play this one into it and then remove it.
        writeBytes(copy + QStringLiteral("-journal"), other.journal);
        QWidget* restore = openRestore();
        QVERIFY(restore != nullptr);
        // Checked once after the listing alone, since counting households and persons already
        // means reading the copy, and again after the restore.
        QCOMPARE(bytesOf(copy), copyBytes);
        QCOMPARE(bytesOf(copy + QStringLiteral("-journal")), other.journal);
        QVERIFY(chooseCopy(restore, QFileInfo(copy).fileName()));
        QVERIFY(click(restore, QStringLiteral("Command1")));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QCOMPARE(bytesOf(copy), copyBytes);
        // One household is what the copy itself holds, so the journal had no part in what was
        // restored.
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 1);
    }

    // Only a regular file of the copies' folder itself is restored; anything else is refused at once
    // and the register stays as it was.
    void onlyTheProgramsOwnCopiesAreRestored_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link in the copies' folder to a register elsewhere") << "link";
        QTest::newRow("path climbing out of the copies' folder") << "climb";
        QTest::newRow("named pipe in the copies' folder") << "pipe";
    }

    void onlyTheProgramsOwnCopiesAreRestored() {
        if (RegisterFixture::onServer()) {
            QSKIP("copies are restored over the SQLite register only");
        }
        QFETCH(QString, kind);
        const QString copy = copyThenChange();
        const QString outside = fixture->programDirectory() + QStringLiteral("/外面.mdb");
        // The file outside is a good register, so its place is the only ground for refusing it.
        QVERIFY(QFile::copy(copy, outside));
        QString chosen;
        if (kind == QLatin1String("link")) {
            chosen = inBackupFolder(QStringLiteral("每日-2026-12-20.mdb"));
            // The link has the name of a daily copy and lies in the right folder; only its being a
            // link gives it away.
            QVERIFY(QFile::link(outside, chosen));
        } else if (kind == QLatin1String("climb")) {
            // The path begins with the backup folder's own path, so comparing beginnings would not
            // be enough to refuse it.
            chosen = store::backups::backupDirectory() + QStringLiteral("/../../外面.mdb");
        } else {
            chosen = inBackupFolder(QStringLiteral("每日-2026-12-19.mdb"));
            // Opening a named pipe for reading waits until someone writes to it. The kind of file
            // has to be found out without such an open, or the test would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        }
        const QByteArray before = fixture->registerBytes();
        try {
            // Called directly with a path, so the refusal has to come from the store and not from
            // the window's list.
            store::backups::restore(chosen, QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)));
            // Reached only if no error was thrown; it fails the test and leaves the function.
            QFAIL("restored");
        } catch (const store::StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("不是备份文件夹")), qPrintable(error.message()));
        }
        QCOMPARE(fixture->registerBytes(), before);
    }

    // A restore brings the copy's register back, never its log: every row the log held stays, and the
    // restore's own row follows them, chained to the last.
    void restoreKeepsTheWholeLog() {
        if (RegisterFixture::onServer()) {
            QSKIP("copies are restored over the SQLite register only");
        }
        const QString copy = copyThenChange();
        {
            store::Connection db = store::OpenDatabase();
            // Writes to the log after the copy was made, so the current log is longer than the
            // copy's and a plain replacement of the file would lose rows. The block closes the
            // connection before the restore.
            store::operations::cancelHousehold(db, actor(), QStringLiteral("B-2"));
        }
        const QList<QStringList> before = fixture->rows(RegisterTable::OperatorLog);
        // With an empty log the comparison after the restore would hold trivially.
        QVERIFY(!before.isEmpty());
        QWidget* restore = openRestore();
        QVERIFY(chooseCopy(restore, QFileInfo(copy).fileName()));
        QVERIFY(click(restore, QStringLiteral("Command1")));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QVERIFY(logKeptThenRestoreRow(*fixture, before));
    }

    // A copy whose log is not a beginning of the current one (altered since, or another register's)
    // is not restored: the register and its log stay as they are.
    void copyWithAnotherLogIsNotRestored() {
        if (RegisterFixture::onServer()) {
            QSKIP("copies are restored over the SQLite register only");
        }
        const QString copy = copyThenChange();
        {
            store::Connection db = store::OpenDatabase();
            // From here the two logs part: the register's goes on with the cancelling of B-2, and
            // the copy's, below, with that of A-1 by another operator. Neither is then a beginning
            // of the other.
            store::operations::cancelHousehold(db, actor(), QStringLiteral("B-2"));
        }
        {
            // Opens the copy as a register in its own right, so the added row is a regular one and
            // the copy stays a well-formed database.
            store::Connection copied(store::sqliteBackend(), copy);
            store::operations::cancelHousehold(copied, actor(QStringLiteral("别人")), QStringLiteral("A-1"));
        }
        const QByteArray before = fixture->registerBytes();
        try {
            store::backups::restore(copy, QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)));
            QFAIL("restored");
        } catch (const store::StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("不是当前操作日志的开头")), qPrintable(error.message()));
        }
        QCOMPARE(fixture->registerBytes(), before);
        // A refused restore must leave no working file behind either.
        QVERIFY(!QFile::exists(store::registerPath() + QStringLiteral(".restoring")));
    }

    // Whatever the restoring operator's umask, the register keeps the mode that lets its group write it.
    void restoredRegisterKeepsItsMode() {
        if (RegisterFixture::onServer()) {
            QSKIP("copies are restored over the SQLite register only");
        }
        const QString copy = copyThenChange();
        const QByteArray path = QFile::encodeName(store::registerPath());
        QCOMPARE(::chmod(path.constData(), 0660), 0);
        // Under this umask a file created with mode 0666 comes out as 0600, shutting the group
        // out. The expected 0660 therefore shows that the restore sets the mode itself.
        const mode_t umaskBefore = ::umask(077);
        // The umask belongs to the whole process, and a failed check returns early; the guard puts
        // the old one back on every way out.
        const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
        store::backups::restore(copy, QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)));
        struct stat restored {};
        QCOMPARE(::stat(path.constData(), &restored), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        QCOMPARE(restored.st_mode & 0777, mode_t{0660});
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 1);
    }

    void nothingChosenIsAsked() {
        // A copy is there to be chosen, so the message shows that the window does not settle on
        // one by itself.
        copyThenChange();
        QWidget* restore = openRestore();
        QVERIFY(click(restore, QStringLiteral("Command1")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("请先选择要恢复的数据库副本"));
        QVERIFY(fixture->questions().isEmpty());
    }

    void anOpenReportFollowsTheRestoredRegister() {
        if (RegisterFixture::onServer()) {
            QSKIP("a restore replaces the SQLite file; a server's register is filled with --copy-register-to-server");
        }
        copyThenChange();
        // Opened before the restore and kept open through it, so the report has already read the
        // register that is about to be replaced.
        QVERIFY(triggerAction(QStringLiteral("hbaobiao")));
        auto* report = screen<output::ReportWindow>(QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        QCOMPARE(householdColumn(report), (QStringList{QStringLiteral("A-1"), QStringLiteral("B-2")}));
        QWidget* restore = openRestore();
        QVERIFY(chooseCopy(restore, QStringLiteral("每日-2026-12-21.mdb")));
        QVERIFY(click(restore, QStringLiteral("Command1")));
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 1);
        // Asks the report directly to look for a change, so the test need not wait for it to do so
        // in its own time.
        report->refreshIfChanged();
        QCOMPARE(householdColumn(report), QStringList{QStringLiteral("A-1")});
    }

    // The daily copy

    void theFirstLoginOfTheDayWritesTheDailyCopy() {
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")));
        // Goes through the real login dialog, as the copy has to start from the login and not from
        // a call in the test.
        auto* login = new frmdl();
        login->show();
        QVERIFY(type(login, QStringLiteral("Text1"), QStringLiteral("admin")));
        QVERIFY(type(login, QStringLiteral("Text2"), kAdminPassword));
        QVERIFY(click(login, QStringLiteral("Commok")));
        // The copy may still be in progress when the login returns; without the wait the file
        // might not exist yet.
        WaitForDailyCopy();
        const QString copy = inBackupFolder(QStringLiteral("每日-2026-12-22.mdb"));
        QVERIFY(QFile::exists(copy));
        store::verifyRegister(store::sqliteBackend(), copy);
        const QList<store::backups::CopyInfo> listed = store::backups::listCopies();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].households, 1);
        // A copy that succeeds is made silently; only a failure is told to the operator.
        QVERIFY(fixture->messages().isEmpty());
    }

    void aFailedDailyCopyIsToldOnceAndTheWorkGoesOn() {
        // A file where the backup folder belongs.
        QFile blocker(store::backups::backupDirectory());
        // Opening succeeds only while no folder of that name exists. From then on the file blocks
        // the making of the folder, which is the failure wanted here.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A new day, so that a daily copy is due again whatever was done for the fixture's first
        // day.
        fixture->setNow(QDateTime(QDate(2026, 12, 23), QTime(8, 30)));
        StartDailyCopy();
        WaitForDailyCopy();
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(fixture->lastMessage().text,
                 QStringLiteral("今天的自动备份没有成功，请尽快手动备份数据库。\n无法建立备份文件夹：%1")
                     .arg(QDir::toNativeSeparators(store::backups::backupDirectory())));
        // A second start on the same day must add no message; the count stays at 1, so the
        // operator is not told again.
        StartDailyCopy();
        WaitForDailyCopy();
        QCOMPARE(fixture->messages().size(), 1);
        // The menus still answer, so a failed copy does not stop the day's work.
        QVERIFY(triggerAction(QStringLiteral("ruhome")));
    }
};

HUJI_TEST_MAIN(RestoreTest)
#include "tst_restore.moc"
