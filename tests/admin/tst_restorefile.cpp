// 恢复数据库 from a file the clerk chooses (a backup on a USB stick): the file is put back with every
// check a copy in the backup folder gets, and anything else is refused with the register untouched.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>

#include "admin/backupcopy.h"
#include "admin/install.h"
#include "store/backups.h"
#include "store/connection.h"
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

// Position of the detail text in a row as the fixture reads it from the log table.
constexpr int kLogDetails = 8;
// Compared whole with the message, so the wording here must match the program's to the letter.
const QString kServerRefusal = QStringLiteral(
    "恢复数据库失败：户籍数据库在服务器上，备份文件不能换上去；"
    "请在服务器上准备一个空的数据库，用 huji --copy-register-to-server 复制进去");

// What the clerk picks in the file dialog, made ready from the stick's good backup.
using Choice = std::function<QString(const QString& backup)>;

// The program's messages show paths with the platform's separators, so each expected path goes
// through here before it is compared.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// QDir::System lets pipes and broken links show up too, so a stray copy of either kind would be
// noticed. A folder that does not exist lists as empty, which lets the tests check for "no copies"
// whether or not it was made.
QStringList backupFolder() {
    return QDir(store::backups::backupDirectory()).entryList(QDir::Files | QDir::System, QDir::Name);
}

// A file that cannot be opened gives the same empty array as a file of no length.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts the test's extra files in the backup's own folder, on the stick and outside the backup
// folder that the tests compare.
QString beside(const QString& backup, const QString& name) {
    return QFileInfo(backup).absolutePath() + QLatin1Char('/') + name;
}

// Given the text "%1" in place of a path, this returns the message with the marker still in it.
// The data rows use that, since the chosen path is not known until the test runs, and the test
// fills it in then.
QString notARegister(const QString& path) {
    return QStringLiteral("文件 %1 不是本系统的户籍数据库（格式不对或已损坏），不能用它恢复").arg(native(path));
}

QString unreadable(const QString& path) {
    return QStringLiteral("无法读取文件 %1\n只能用普通的数据库文件恢复（不能是文件夹、管道或设备）").arg(native(path));
}

}  // namespace

// Lets a Choice be stored in a test data column and fetched back with QFETCH. It stands outside
// the unnamed namespace because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Choice)

class RestoreFileTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    // A folder inside the fixture's program directory that plays the USB stick; init() makes it
    // anew for each test.
    QString stick;

    // Household A-1 backed up to the stick through 备份数据库's copy; since then household B-2.
    QString backupOnTheStickThenWork() {
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("110"), QStringLiteral("张三"), QStringLiteral("A-1"))});
        const QString backup = stick + QStringLiteral("/户籍备份.mdb");
        // The copy gives back a text when it fails and nothing when it succeeds. On failure the
        // reason is printed and an empty path returned, which the callers' QVERIFY turns into a
        // failed test.
        const std::optional<QString> failed = admin::backupCopy(store::registerPath(), backup);
        if (failed) {
            qWarning("%s", qPrintable(*failed));
            return {};
        }
        // Work done after the backup makes the two differ: the register now has 2 households and 3
        // persons, the backup 1 and 1. The tests tell from these numbers which of the two they are
        // looking at.
        fixture->seedHousehold(
            household(QStringLiteral("B-2"), QStringLiteral("李四")),
            {person(QStringLiteral("220"), QStringLiteral("李四"), QStringLiteral("B-2")),
             person(QStringLiteral("221"), QStringLiteral("李五"), QStringLiteral("B-2"), QStringLiteral("子"))});
        return backup;
    }

    // As admin does it: 恢复数据库, "从文件恢复", the file chosen in the dialog.
    QWidget* restoreFromFile(const QString& chosen) {
        // An empty path stands for a cancelled dialog. The result is null when the menu action or
        // the button could not be used, so a caller can tell that from a restore that was refused.
        if (!triggerAction(QStringLiteral("huanyuan"))) {
            return nullptr;
        }
        QWidget* restore = screen(QStringLiteral("frmhuanyuan"));
        fixture->answerOpenFile(chosen);
        return click(restore, QStringLiteral("Command3")) ? restore : nullptr;
    }

  private Q_SLOTS:
    void initTestCase() { admin::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // The stick's folder lies under the fixture's directory, so the fixture must exist first.
        stick = fixture->programDirectory() + QStringLiteral("/U盘");
        QVERIFY(QDir().mkpath(stick));
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    // The register comes back from the stick; the stick's file stays as it was, nothing of it stays
    // in the backup folder but the copy of the register it replaced, and the log keeps every row.
    void aBackupOnAStickIsPutBack_data() {
        QTest::addColumn<Choice>("choice");
        QTest::newRow("the backup itself") << Choice([](const QString& backup) { return backup; });
        // The link's own path is handed to the dialog, so the question and the log must name the
        // link and not the file it leads to. If the link cannot be made, the empty path fails the
        // test before anything is restored.
        QTest::newRow("a link to it, read and copied") << Choice([](const QString& backup) {
            const QString link = beside(backup, QStringLiteral("链接.mdb"));
            return QFile::link(backup, link) ? link : QString();
        });
    }

    void aBackupOnAStickIsPutBack() {
        QFETCH(Choice, choice);
        const QString backup = backupOnTheStickThenWork();
        QVERIFY(!backup.isEmpty());
        const QString chosen = choice(backup);
        QVERIFY(!chosen.isEmpty());
        // Read from the backup itself even when a link was chosen, since that is the file that
        // must stay unchanged.
        const QByteArray stickBytes = bytesOf(backup);
        const QList<QStringList> logBefore = fixture->rows(RegisterTable::OperatorLog);
        const QByteArray registerBefore = fixture->registerBytes();
        QVERIFY(restoreFromFile(chosen) != nullptr);

        QCOMPARE(fixture->openRequests().size(), 1);
        QCOMPARE(fixture->openRequests().last().caption, QStringLiteral("选择要恢复的数据库备份文件"));
        QCOMPARE(fixture->openRequests().last().filter, QStringLiteral("户籍数据库备份 (*.mdb);;所有文件 (*)"));
        QCOMPARE(fixture->questions().size(), 1);
        // The counts are those of the chosen file, 1 household and 1 person, while the register in
        // use has 2 and 3 at this moment. For a link, lastModified() gives the time of the file it
        // points to. Both values go into one arg() call, so a percent sign in the path is not
        // taken for a marker.
        QCOMPARE(
            fixture->questions().last().text,
            QStringLiteral("确定用文件 %1（修改于 %2，1 户，1 人）替换当前的数据库吗？\n当前的数据库会先自动备份。")
                .arg(native(chosen), QFileInfo(chosen).lastModified().toString("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(fixture->questions().last().title, QStringLiteral("警告"));
        QCOMPARE(fixture->questions().last().first, QStringLiteral("恢复"));
        QCOMPARE(fixture->questions().last().second, QStringLiteral("取消"));
        QCOMPARE(bytesOf(backup), stickBytes);
        // On a server the clerk is still asked, and the refusal follows the yes, so the checks
        // above hold for both kinds of register.
        if (RegisterFixture::onServer()) {
            // The server's register is filled another way; the refusal is the one a listed copy gets.
            QCOMPARE(fixture->lastMessage().text, kServerRefusal);
            QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
            QCOMPARE(fixture->registerBytes(), registerBefore);
            QVERIFY(backupFolder().isEmpty());
            QVERIFY(screen(QStringLiteral("frmhuanyuan")) != nullptr);
            return;
        }
        // The name carries a date and time, so this check needs the program's clock to read
        // 2026-12-22 09:05:07 during the restore.
        const QString saved = QStringLiteral("恢复前-2026-12-22-090507.mdb");
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库已恢复。\n恢复前的数据库已保存为 %1").arg(saved));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        // Household B-2 and its two persons, entered after the backup, are gone again.
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 1);
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 1);
        // Comparing the whole list, not just looking for the name, also catches a working copy of
        // the chosen file left behind.
        QCOMPARE(backupFolder(), QStringList{saved});
        QVERIFY(QFileInfo(chosen).isFile());
        // The log is compared with the rows it had before the restore, not with the shorter log
        // inside the backup.
        QVERIFY(logKeptThenRestoreRow(*fixture, logBefore));
        // The log names the saved copy by its full path, whereas the message to the clerk gives
        // the file name alone.
        QCOMPARE(fixture->rows(RegisterTable::OperatorLog).last().value(kLogDetails),
                 QStringLiteral("文件：%1；恢复前的数据库已保存为：%2")
                     .arg(native(chosen), native(store::backups::backupDirectory() + QLatin1Char('/') + saved)));
        // Success closes the restore screen; the refusals below leave it open.
        QVERIFY(screen(QStringLiteral("frmhuanyuan")) == nullptr);
        QVERIFY(actionEnabled(QStringLiteral("bdb")));
    }

    // What is not a register of this program, or not this register's, is refused with the reason;
    // the register, the backup folder and the chosen file stay as they were and the screen stays open.
    void whatIsNoBackupOfThisRegisterIsRefused_data() {
        // A message with a percent sign is the whole text expected, %1 being the chosen file and
        // %2 the backup folder. One without is a part to look for. Each choice returns an empty
        // path when it could not prepare its file.
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<bool>("asked");       // whether the clerk is asked before the refusal
        QTest::addColumn<QString>("message");  // %1: the chosen file
        // The byte count is checked so that a short write is not mistaken for the case meant here.
        QTest::newRow("random bytes") << Choice([](const QString& backup) {
            const QString path = beside(backup, QStringLiteral("坏的.mdb"));
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(QByteArray(5000, 'x')) == 5000 ? path : QString();
        }) << false << notARegister(QStringLiteral("%1"));
        // The file is still a sound database with all its tables; the added trigger alone must get
        // it refused, with the same message as random bytes. Were it put back, the trigger would
        // run in the register and empty the persons table at the next new household.
        QTest::newRow("a backup holding code of its own") << Choice([](const QString& backup) {
            store::Connection db(store::sqliteBackend(), backup);
            db.run(QStringLiteral("CREATE TRIGGER 偷偷 AFTER INSERT ON 户口表 BEGIN DELETE FROM 人口表; END"));
            return backup;
        }) << false << notARegister(QStringLiteral("%1"));
        // Opening a pipe for reading normally waits until someone writes to it, so the program has
        // to find out what the path is before it reads, or this row would hang.
        QTest::newRow("a named pipe") << Choice([](const QString& backup) {
            const QString path = beside(backup, QStringLiteral("管道.mdb"));
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
        }) << false << unreadable(QStringLiteral("%1"));
        QTest::newRow("a folder") << Choice([](const QString& backup) {
            const QString path = beside(backup, QStringLiteral("文件夹.mdb"));
            return QDir().mkpath(path) ? path : QString();
        }) << false << unreadable(QStringLiteral("%1"));
        // The path is returned without making the file; it is not empty, so the test goes on and
        // the program meets the missing file itself.
        QTest::newRow("a file that is not there")
            << Choice([](const QString& backup) { return beside(backup, QStringLiteral("没有.mdb")); }) << false
            << unreadable(QStringLiteral("%1"));
        // The old file is removed so that a new register can be created at the same path. It is a
        // proper register, so the question is asked first; the refusal comes from its log, which
        // starts with another operator's row.
        QTest::newRow("another register's backup") << Choice([](const QString& backup) {
            QFile::remove(backup);
            store::createRegister(store::sqliteBackend(), backup, store::hashPassword(QStringLiteral("别的口令")));
            store::Connection other(store::sqliteBackend(), backup);
            store::oplog::record(other, actor(QStringLiteral("别人")),
                                 {store::oplog::kinds::kLogin, QStringLiteral("别人"), {}, {}});
            return backup;
        }) << true << QStringLiteral("不是当前操作日志的开头");
        // On a server there is no register file to point at, and the empty path makes the test
        // skip this row.
        QTest::newRow("the register in use")
            << Choice([](const QString&) { return RegisterFixture::onServer() ? QString() : store::registerPath(); })
            << false << QStringLiteral("所选的文件 %1 就是正在使用的户籍数据库，不能用它恢复");
        // Opening the blocker for writing creates a plain file at the folder's path, so the chosen
        // file cannot be copied there. The good backup is chosen, so the refusal is due to the
        // folder alone.
        QTest::newRow("no room in the backup folder") << Choice([](const QString& backup) {
            // A file where the folder belongs.
            QFile blocker(store::backups::backupDirectory());
            return blocker.open(QIODevice::WriteOnly) ? backup : QString();
        }) << false << QStringLiteral("无法把所选的文件复制到备份文件夹 %2");
    }

    void whatIsNoBackupOfThisRegisterIsRefused() {
        QFETCH(Choice, choice);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        const QString backup = backupOnTheStickThenWork();
        QVERIFY(!backup.isEmpty());
        const QString chosen = choice(backup);
        // An empty path is excused on a server only; elsewhere it means that the case could not be
        // set up, and the next check fails.
        if (chosen.isEmpty() && RegisterFixture::onServer()) {
            QSKIP("a server's register has no file to choose");
        }
        QVERIFY(!chosen.isEmpty());
        // Taken after the choice was prepared, since preparing it may itself change the folder or
        // the files.
        const QStringList folderBefore = backupFolder();
        const QByteArray registerBefore = fixture->registerBytes();
        // Pipes and folders are not regular files and are left unread; reading the pipe here would
        // block the test.
        const QByteArray chosenBefore = QFileInfo(chosen).isFile() ? bytesOf(chosen) : QByteArray();
        QWidget* restore = restoreFromFile(chosen);
        QVERIFY(restore != nullptr);
        QCOMPARE(fixture->questions().size(), asked ? 1 : 0);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // Once the question is answered yes, a server refuses before the logs are compared, so its
        // own message replaces the row's.
        if (asked && RegisterFixture::onServer()) {
            QCOMPARE(fixture->lastMessage().text, kServerRefusal);
        } else if (message.contains(QLatin1Char('%'))) {
            // Markers are replaced by name because a message may hold %2 without %1. There arg()
            // would fill the lowest marker present and put the chosen file where the folder
            // belongs.
            QCOMPARE(fixture->lastMessage().text,
                     QString(message)
                         .replace(QStringLiteral("%1"), native(chosen))
                         .replace(QStringLiteral("%2"), native(store::backups::backupDirectory())));
        } else {
            QVERIFY2(fixture->lastMessage().text.contains(message), qPrintable(fixture->lastMessage().text));
        }
        QCOMPARE(fixture->registerBytes(), registerBefore);
        QCOMPARE(backupFolder(), folderBefore);
        if (QFileInfo(chosen).isFile()) {
            QCOMPARE(bytesOf(chosen), chosenBefore);
        }
        // The same widget, not merely a screen of that name: the refusal must not close it and
        // open another.
        QCOMPARE(screen(QStringLiteral("frmhuanyuan")), restore);
        // No half-done replacement may be left next to the register.
        QVERIFY(!QFile::exists(store::registerPath() + QStringLiteral(".restoring")));
    }

    // Changing one's mind costs nothing: no file chosen, or "取消" to the question.
    void nothingIsRestoredWithoutTheClerksYes_data() {
        QTest::addColumn<bool>("fileChosen");
        QTest::newRow("the file dialog cancelled") << false;
        QTest::newRow("the question answered 取消") << true;
    }

    void nothingIsRestoredWithoutTheClerksYes() {
        QFETCH(bool, fileChosen);
        const QString backup = backupOnTheStickThenWork();
        QVERIFY(!backup.isEmpty());
        const QByteArray registerBefore = fixture->registerBytes();
        // Set in both rows, though with a cancelled dialog the question is not reached, as the
        // count of questions below confirms.
        fixture->answerQuestion(false);
        QWidget* restore = restoreFromFile(fileChosen ? backup : QString());
        QVERIFY(restore != nullptr);
        QCOMPARE(fixture->questions().size(), fileChosen ? 1 : 0);
        // Backing out is not an error, so no message appears, not even a notice.
        QVERIFY(fixture->messages().isEmpty());
        QCOMPARE(fixture->registerBytes(), registerBefore);
        // The copy saved before a restore must wait for the clerk's yes. The earlier backup went
        // to the stick, so this folder has had no other reason to fill.
        QVERIFY(backupFolder().isEmpty());
        QVERIFY(gridRows(restore).isEmpty());
        QCOMPARE(screen(QStringLiteral("frmhuanyuan")), restore);
    }
};

HUJI_TEST_MAIN(RestoreFileTest)
#include "tst_restorefile.moc"
