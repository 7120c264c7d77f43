/*
 * Drives the backup screen through its buttons and checks both what the clerk is told and what is
 * left on disk. Each test gets a fresh fixture, logged in with the screen open; answers to dialogs
 * are queued on the fixture before the click that asks for them, and Command3 then makes the copy.
 * Results are compared by rows where a register was copied and by bytes or directory listings
 * where nothing may change. One test copies while other threads write, and another while a size
 * limit makes the writing fail.
 */
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include "admin/install.h"
#include "shell/mainfrm.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/operations.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

const QString kFilter = QStringLiteral("数据库文件(*.mdb)");

// A file that cannot be opened reads as empty, so a lost file is noticed only where the expected
// bytes are not empty.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave a function through a return without a value. The
// file is closed, and so flushed, when the QFile goes out of scope at the end.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A disk that fills up after `bytes`: the process may write no file beyond that size while it lives.
class FileSizeLimit {
  public:
    // Lowers the limit for the whole process, other threads included, so the object should live
    // only around the one step that is to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        // Told by a failed write, not by the signal that would end the test.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An unprivileged process that lowered the hard one could
        // not raise it again in the destructor.
        const rlimit limited{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // A copy would lift the limit as soon as the first of the two was destroyed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The old limit comes back before the signal's default action does; in the other order a write
    // in between could still end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, SIG_DFL);
    }

  private:
    rlimit before_{};
};

}  // namespace

// QtTest calls the private slots by itself, with init and cleanup around each test and each data
// row, so tests share no register and may run singly.
class BackupTest : public QObject {
    Q_OBJECT

  private:
    // Held by pointer so that init can build a new one and cleanup can destroy it at a fixed
    // moment.
    std::unique_ptr<RegisterFixture> fixture;
    // Not owned here. It must be looked up again after the screen has been closed and reopened.
    QWidget* frmbackup = nullptr;

    // Gives a path below the fixture's program directory without creating anything:
    // "nowhere/new.mdb" becomes that directory followed by /nowhere/new.mdb, whether or not the
    // folder exists.
    QString inProgram(const QString& name) const { return fixture->programDirectory() + QLatin1Char('/') + name; }

    // "打开", answering on a server register that another file is to be chosen in the dialog.
    bool openSource() {
        // The question is asked during the click, so its answer has to be waiting. With a register
        // file no question comes and none is queued.
        if (RegisterFixture::onServer()) {
            fixture->answerQuestion(false);
        }
        return click(frmbackup, QStringLiteral("Command1"));
    }

    // Fills both path boxes. The source goes first because Command2 refuses to open its dialog
    // until a source is chosen, as checksComeInOrder shows.
    void choose(const QString& source, const QString& destination) {
        fixture->answerOpenFile(source);
        QVERIFY(openSource());
        fixture->answerSaveFile(destination);
        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
    }

  private Q_SLOTS:
    void initTestCase() { admin::install(); }
    // Logging in comes before the menu action that opens the screen. When a check fails here,
    // QtTest skips the test itself but still runs cleanup.
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("backupdb")));
        frmbackup = screen(QStringLiteral("frmbackup"));
        QVERIFY(frmbackup != nullptr);
    }
    void cleanup() { fixture.reset(); }

    void screenLooksAsDesigned() {
        QCOMPARE(frmbackup->windowTitle(), QStringLiteral("备份数据库"));
        // window() climbs to the top-level widget, so this holds only if the screen sits inside
        // the main window and is no window of its own.
        QCOMPARE(frmbackup->window(), theMainWindow());
        QCOMPARE(statusText(), QStringLiteral("备份数据库"));
        QVERIFY(!actionEnabled(QStringLiteral("bdb")));
        // This Command4 is an action of the main window, not the button of the same name that
        // closes the screen. Both ways to open the screen are disabled while it is open.
        QVERIFY(!actionEnabled(QStringLiteral("Command4")));
        QCOMPARE(text(frmbackup, QStringLiteral("Label4")), QStringLiteral("备份数据库"));
        QCOMPARE(control<QWidget>(frmbackup, QStringLiteral("Label4"))->font().pointSize(), 18);
        QCOMPARE(control<QWidget>(frmbackup, QStringLiteral("Label4"))->font().family(), QStringLiteral("宋体"));
        QCOMPARE(text(frmbackup, QStringLiteral("Label1")), QStringLiteral("打开："));
        QCOMPARE(text(frmbackup, QStringLiteral("Label2")), QStringLiteral("保存："));
        QCOMPARE(text(frmbackup, QStringLiteral("Label3")), QStringLiteral("·请经常备份数据库，以确保数据不丢失。"));
        QCOMPARE(control<QWidget>(frmbackup, QStringLiteral("Label3"))->palette().color(QPalette::WindowText),
                 QColor(128, 0, 0));
        // The boxes only display: a path gets in through a dialog, never by typing.
        for (const char* box : {"Text1", "Text2"}) {
            QVERIFY(control<QLineEdit>(frmbackup, QLatin1String(box))->isReadOnly());
            QVERIFY(text(frmbackup, QLatin1String(box)).isEmpty());
        }
        const QList<std::pair<QString, QString>> buttons = {
            {"Command1", "选择"}, {"Command2", "选择"}, {"Command3", "备份"}, {"Command4", "关闭"}};
        for (const auto& [name, caption] : buttons) {
            auto* button = control<QPushButton>(frmbackup, name);
            QVERIFY(button != nullptr);
            QCOMPARE(button->text(), caption);
            // In a dialog Qt makes push buttons autoDefault, which lets Enter press one of them;
            // here that has to be off for all four.
            QVERIFY(!button->autoDefault());
        }
        QCOMPARE(control<QWidget>(frmbackup, QStringLiteral("Command3"))->font().family(), QStringLiteral("黑体"));
        QCOMPARE(control<QWidget>(frmbackup, QStringLiteral("Command3"))->font().pointSize(), 12);
    }

    // Closes the screen opened by init and opens it again through the other action, checking that
    // the status text and the action follow both steps.
    void toolbarButtonOpensTheScreenToo() {
        QVERIFY(click(frmbackup, QStringLiteral("Command4")));
        QVERIFY(screen(QStringLiteral("frmbackup")) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("Command4")));
        QVERIFY(triggerAction(QStringLiteral("Command4")));
        QVERIFY(screen(QStringLiteral("frmbackup")) != nullptr);
        QCOMPARE(statusText(), QStringLiteral("备份数据库"));
    }

    // Goes through the refusals one at a time: choosing a destination without a source, copying
    // without a source, then copying with a source but no destination.
    void checksComeInOrder() {
        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("请先选择数据库文件"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The refusal comes before the dialog, so no save request was recorded.
        QVERIFY(fixture->saveRequests().isEmpty());
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("请选择数据库源文件"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        fixture->answerOpenFile(store::registerPath());
        QVERIFY(openSource());
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("请选择备份数据库存放目录"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // One message for each refusal; choosing the source in between adds none.
        QCOMPARE(fixture->messages().size(), 3);
        QVERIFY(frmbackup->isVisible());
    }

    void dialogsRememberTheirNames() {
        const QString dataDirectory = store::dataDirectory();
        // No file is queued, so the dialog ends without a choice: the request is recorded and
        // Text1 stays empty.
        QVERIFY(openSource());
        QCOMPARE(fixture->openRequests().size(), 1);
        QVERIFY(fixture->openRequests()[0].caption.isEmpty());
        QCOMPARE(fixture->openRequests()[0].initialPath, dataDirectory);
        QCOMPARE(fixture->openRequests()[0].filter, kFilter);
        QVERIFY(text(frmbackup, QStringLiteral("Text1")).isEmpty());

        fixture->answerOpenFile(store::registerPath());
        QVERIFY(openSource());
        QCOMPARE(text(frmbackup, QStringLiteral("Text1")), store::registerPath());
        QVERIFY(openSource());
        // Index 2 is the third opening. It starts from the file chosen in the second, and ending
        // it without a choice keeps that file in the box.
        QCOMPARE(fixture->openRequests()[2].initialPath, store::registerPath());
        QCOMPARE(text(frmbackup, QStringLiteral("Text1")), store::registerPath());

        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
        QCOMPARE(fixture->saveRequests().size(), 1);
        QVERIFY(fixture->saveRequests()[0].caption.isEmpty());
        QCOMPARE(fixture->saveRequests()[0].initialPath, dataDirectory + QStringLiteral("/dbbackup.mdb"));
        QCOMPARE(fixture->saveRequests()[0].filter, kFilter);
        // Even without an answer the save dialog leaves its proposed name in the box, bare,
        // although the dialog itself was started with the full path.
        QCOMPARE(text(frmbackup, QStringLiteral("Text2")), QStringLiteral("dbbackup.mdb"));
        const QString chosen = inProgram(QStringLiteral("copy.mdb"));
        fixture->answerSaveFile(chosen);
        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
        QCOMPARE(text(frmbackup, QStringLiteral("Text2")), chosen);
        QCOMPARE(control<QLineEdit>(frmbackup, QStringLiteral("Text2"))->toolTip(), chosen);
        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
        // The third save request starts from the chosen path instead of the default name, and
        // leaving it unanswered does not bring the default back.
        QCOMPARE(fixture->saveRequests()[2].initialPath, chosen);
        QCOMPARE(text(frmbackup, QStringLiteral("Text2")), chosen);

        // A new opening forgets them.
        QVERIFY(click(frmbackup, QStringLiteral("Command4")));
        QVERIFY(triggerAction(QStringLiteral("backupdb")));
        // The old pointer belongs to the closed screen, so the new one is fetched before any
        // control is read.
        frmbackup = screen(QStringLiteral("frmbackup"));
        QVERIFY(text(frmbackup, QStringLiteral("Text1")).isEmpty());
        QVERIFY(text(frmbackup, QStringLiteral("Text2")).isEmpty());
        // Opened without an answer first, to see that the dialog starts in the data directory
        // again and not at the earlier file.
        QVERIFY(openSource());
        QCOMPARE(fixture->openRequests().last().initialPath, dataDirectory);
        fixture->answerOpenFile(store::registerPath());
        QVERIFY(openSource());
        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
        QCOMPARE(text(frmbackup, QStringLiteral("Text2")), QStringLiteral("dbbackup.mdb"));
    }

    void copyHoldsTheRegisterAndIsRepeatable() {
        fixture->seedHousehold(household(QStringLiteral("1-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("110"), QStringLiteral("张三"), QStringLiteral("1-1"))});
        // The space and the Chinese characters, in folder and file name alike, check that the path
        // reaches the copying unharmed.
        const QString destination = inProgram(QStringLiteral("备份 目录/副本.mdb"));
        // The folder has to be made here, since a backup into a missing directory fails and does
        // not create it.
        QVERIFY(QDir().mkpath(QFileInfo(destination).path()));
        choose(store::registerPath(), destination);
        // The copy is the register as it was; the log's row of the backup follows it.
        QByteArray copied = fixture->registerRows();
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库备份成功！"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        // Rows are compared, not bytes, because two database files can hold the same rows in a
        // different layout.
        QCOMPARE(fixture->registerRowsOf(destination), copied);
        // The copy is checked as an SQLite register whatever backend the source has, because a
        // backup is a file in either case.
        store::verifyRegister(store::sqliteBackend(), destination);

        // The new user makes the second copy differ from the first, so the comparison below fails
        // if the old file was left in place.
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("pw"));
        copied = fixture->registerRows();
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->messages().size(), 2);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库备份成功！"));
        QCOMPARE(fixture->registerRowsOf(destination), copied);
        QCOMPARE(text(frmbackup, QStringLiteral("Text1")), store::registerPath());
        QCOMPARE(text(frmbackup, QStringLiteral("Text2")), destination);
        // Nothing but the copy may remain in the folder, so a leftover working file beside it
        // would fail here.
        QCOMPARE(QDir(QFileInfo(destination).path()).entryList(QDir::Files), QStringList{"副本.mdb"});
        QVERIFY(frmbackup->isVisible());
        QCOMPARE(statusText(), QStringLiteral("备份数据库"));
    }

    // A workstation of a server register has no register file: "打开" offers the server's register,
    // and the copy holds its rows.
    void serverRegisterIsOfferedAsTheSource() {
        // Only a server register asks the question; with a register file Command1 goes straight to
        // the file dialog.
        if (!RegisterFixture::onServer()) {
            QSKIP("the register is a file the dialog finds");
        }
        fixture->seedHousehold(household(QStringLiteral("1-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("110"), QStringLiteral("张三"), QStringLiteral("1-1"))});
        fixture->answerQuestion(true);
        QVERIFY(click(frmbackup, QStringLiteral("Command1")));
        QCOMPARE(fixture->questions().size(), 1);
        QCOMPARE(fixture->questions()[0].first, QStringLiteral("服务器上的户籍数据库"));
        // Accepting the offer fills in the source without any file dialog.
        QVERIFY(fixture->openRequests().isEmpty());
        QCOMPARE(text(frmbackup, QStringLiteral("Text1")), store::registerPath());
        const QString destination = inProgram(QStringLiteral("服务器副本.mdb"));
        fixture->answerSaveFile(destination);
        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
        const QByteArray copied = fixture->registerRows();
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库备份成功！"));
        QCOMPARE(fixture->registerRowsOf(destination), copied);

        // The other answer opens the file dialog as before.
        fixture->answerQuestion(false);
        QVERIFY(click(frmbackup, QStringLiteral("Command1")));
        // The count is 1, not 2, because only the declined offer led to the dialog.
        QCOMPARE(fixture->openRequests().size(), 1);
    }

    // The save dialog is left unanswered, so Text2 holds just "dbbackup.mdb". The copy has to land
    // in the data directory, not in whatever directory the process is running in.
    void bareNameLandsInTheDataDirectory() {
        fixture->answerOpenFile(store::registerPath());
        QVERIFY(openSource());
        QVERIFY(click(frmbackup, QStringLiteral("Command2")));
        const QByteArray copied = fixture->registerRows();
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库备份成功！"));
        QCOMPARE(fixture->registerRowsOf(store::dataDirectory() + QStringLiteral("/dbbackup.mdb")), copied);
    }

    void copyOntoItselfLosesNothing() {
        fixture->seedHousehold(household(QStringLiteral("1-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("110"), QStringLiteral("张三"), QStringLiteral("1-1"))});
        // The operator log is left out because the backup adds a row to it; it is counted by
        // itself at the end.
        const auto tables = {store::RegisterTable::Households, store::RegisterTable::Persons,
                             store::RegisterTable::Users};
        QList<QList<QStringList>> before;
        for (store::RegisterTable table : tables) {
            before << fixture->rows(table);
        }
        // Source and destination are the same path, so a copy that emptied its destination before
        // reading would destroy the register.
        choose(store::registerPath(), store::registerPath());
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库备份成功！"));
        QList<QList<QStringList>> after;
        for (store::RegisterTable table : tables) {
            after << fixture->rows(table);
        }
        QCOMPARE(after, before);
        // The backup's own row must still be there, which it would not be if the file were
        // replaced by an older state after the logging.
        QCOMPARE(fixture->rows(store::RegisterTable::OperatorLog).size(), 1);
        store::verifyRegister(store::sqliteBackend(), store::registerPath());
    }

    // Copies made while other workstations write: each is a sound register holding whole changes
    // only (a moved-out person with the 人迁出表 row, every household with its head).
    void copiesWhileOthersWriteAreSnapshots() {
        // Atomic because the test thread sets it while three writers read it.
        std::atomic<bool> stop = false;
        std::vector<std::thread> writers;
        // Filled by the writers under failuresGuard, and read without it only after all of them
        // have been joined.
        QStringList failures;
        std::mutex failuresGuard;
        for (int w = 0; w < 3; ++w) {
            // The writer's number is captured by value because it changes with the loop. All else
            // is captured by reference, so the threads must be joined before these locals go.
            writers.emplace_back([&, w] {
                try {
                    // Each thread opens its own connection, since a Qt database connection may be
                    // used only in the thread that created it.
                    store::Connection db = store::OpenDatabase();
                    for (int n = 0; !stop; ++n) {
                        // The writer's number keeps the threads apart: writer 1 in round 4 makes
                        // household W1-4 with head HW1-4 and member MW1-4.
                        const QString number = QStringLiteral("W%1-%2").arg(w).arg(n);
                        const QString member = QStringLiteral("M") + number;
                        store::operations::createHousehold(db, actor(), household(number, number),
                                                           person(QStringLiteral("H") + number, number, number));
                        store::operations::addPerson(db, actor(), person(member, member, number, QStringLiteral("子")),
                                                     false, false);
                        // The three operations are separate changes. A copy may fall between them
                        // and show the member still living there, but never marked as gone without
                        // the row that records the move.
                        store::operations::movePersonOut(
                            db, actor(),
                            {QStringLiteral("2026-12-22"), QStringLiteral("北京"), member, member, number});
                        // A clerk's pace, not a loop's: the copies must not starve the writers.
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                } catch (const store::StoreError& error) {
                    // An exception that left the thread function would end the whole process, so
                    // the message is kept for the test thread to report.
                    const std::lock_guard lock(failuresGuard);
                    failures << error.message();
                }
            });
        }
        // Sets the flag before joining, or the joins would wait forever. Clearing the list makes a
        // second call harmless.
        const auto stopWriters = [&] {
            stop = true;
            for (std::thread& writer : writers) {
                writer.join();
            }
            writers.clear();
        };
        // A failed check returns from the test at once, and destroying a std::thread that is still
        // joinable terminates the process. Declared after the threads, the guard runs before they
        // are destroyed.
        auto stopOnFailure = qScopeGuard(stopWriters);
        for (int copy = 0; copy < 12; ++copy) {
            const QString destination = inProgram(QStringLiteral("副本%1.mdb").arg(copy));
            choose(store::registerPath(), destination);
            QVERIFY(click(frmbackup, QStringLiteral("Command3")));
            QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库备份成功！"));
            store::verifyRegister(store::sqliteBackend(), destination);
            // Opened read-only, so that examining the copy cannot change it.
            store::Connection db(store::sqliteBackend(), destination, true);
            // SQLite answers with the single row "ok" when it finds no damage.
            QSqlQuery check = db.run(QStringLiteral("PRAGMA integrity_check"));
            QVERIFY(check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            // Counts persons marked as moved out who have no row in 人迁出表, the trace a copy taken
            // in the middle of a move would show.
            QSqlQuery halfMovedOut =
                db.run(QStringLiteral("SELECT count(*) FROM 人口表 WHERE 是否已迁出 = '是' AND 身份证号 NOT IN "
                                      "(SELECT 身份证号 FROM 人迁出表)"));
            QVERIFY(halfMovedOut.next());
            QCOMPARE(halfMovedOut.value(0).toInt(), 0);
            // Counts households without a person entered as 户主, which would mean that a household
            // was copied without its head.
            QSqlQuery headless =
                db.run(QStringLiteral("SELECT count(*) FROM 户口表 WHERE 户号 NOT IN "
                                      "(SELECT 户号 FROM 人口表 WHERE 与户主关系 = '户主')"));
            QVERIFY(headless.next());
            QCOMPARE(headless.value(0).toInt(), 0);
        }
        // The writers are stopped by hand here because the failures may be read only once the
        // threads have ended.
        stopOnFailure.dismiss();
        stopWriters();
        // Also catches a writer that the copies kept from its work, if that ended in a StoreError.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // Each row becomes one run of the test below. Relative names are placed in the program
    // directory, and a name with a leading slash is used as it stands. The plain literals are
    // stored as QString by QtTest.
    void failedCopyLeavesBothFilesAsTheyWere_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("reason");
        QTest::newRow("source missing") << "missing.mdb"
                                        << "old.mdb"
                                        << "数据库源文件不存在。";
        QTest::newRow("source is a directory") << "folder.mdb"
                                               << "old.mdb"
                                               << "所选的数据库源文件不是文件。";
        // Opens, then fails on the first read.
        QTest::newRow("source unreadable midway") << "/proc/self/mem"
                                                  << "old.mdb"
                                                  << "读取数据库源文件时出错。";
        // The folder "nowhere" is never made, and the test checks afterwards that the backup did
        // not make it either.
        QTest::newRow("destination directory missing") << "source.mdb"
                                                       << "nowhere/new.mdb"
                                                       << "无法写入备份文件。";
        QTest::newRow("destination is a directory") << "source.mdb"
                                                    << "folder.mdb"
                                                    << "无法写入备份文件。";
    }

    void failedCopyLeavesBothFilesAsTheyWere() {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, reason);
        // Plain text instead of real registers is enough here, since these cases are about file
        // errors and about bytes that must stay the same.
        const QByteArray sourceBytes("source bytes");
        const QByteArray oldBytes("the backup made yesterday");
        writeFile(inProgram(QStringLiteral("source.mdb")), sourceBytes);
        writeFile(inProgram(QStringLiteral("old.mdb")), oldBytes);
        QVERIFY(QDir().mkpath(inProgram(QStringLiteral("folder.mdb"))));
        const QString sourcePath = source.startsWith(QLatin1Char('/')) ? source : inProgram(source);
        // Only an absolute source can be skipped. A relative one that is no file, such as
        // missing.mdb or folder.mdb, is the very case to be tested.
        if (!QFileInfo(sourcePath).isFile() && source.startsWith(QLatin1Char('/'))) {
            QSKIP("no file that fails to read on this system");
        }
        // Taken before the copy is tried, so that a partial or temporary file left behind shows up
        // as a difference.
        const QStringList filesBefore = QDir(fixture->programDirectory()).entryList(QDir::Files);
        choose(sourcePath, inProgram(destination));
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        // Choosing a bad source or destination brings no message; the one warning comes when the
        // copy is tried.
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // Only the text up to the first line break is fixed. What follows it is not compared, but
        // it is printed when the check fails.
        QVERIFY2(
            fixture->lastMessage().text.startsWith(QStringLiteral("数据库备份失败：") + reason + QLatin1Char('\n')),
            qPrintable(fixture->lastMessage().text));
        QCOMPARE(bytesOf(inProgram(QStringLiteral("old.mdb"))), oldBytes);
        QCOMPARE(bytesOf(inProgram(QStringLiteral("source.mdb"))), sourceBytes);
        QCOMPARE(QDir(fixture->programDirectory()).entryList(QDir::Files), filesBefore);
        QVERIFY(QFileInfo(inProgram(QStringLiteral("folder.mdb"))).isDir());
        QVERIFY(!QFileInfo::exists(inProgram(QStringLiteral("nowhere"))));
        QVERIFY(frmbackup->isVisible());
    }

    // The disk fills while the register is copied over yesterday's backup: the clerk is told, and
    // yesterday's backup, the register and the folder are as they were.
    void copyCutShortKeepsTheOlderBackup() {
        // Many households with names of 40 characters make the file large enough for a limit of
        // half its size to stop the copy midway.
        for (int n = 0; n < 300; ++n) {
            const QString number = QStringLiteral("1-%1").arg(n);
            fixture->seedHousehold(household(number, QStringLiteral("张三").repeated(20)),
                                   {person(QStringLiteral("110-%1").arg(n), QStringLiteral("张三"), number)});
        }
        const QString destination = inProgram(QStringLiteral("副本.mdb"));
        choose(store::registerPath(), destination);
        QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("数据库备份成功！"));
        const QByteArray yesterdays = bytesOf(destination);
        // Changes the register after the first copy, so that an untouched backup can be told from
        // one that was written anew.
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("pw"));
        const QByteArray registerBefore = fixture->registerBytes();
        // Hidden files are listed too, so a temporary file whose name begins with a dot would also
        // be noticed.
        const QStringList filesBefore = QDir(fixture->programDirectory()).entryList(QDir::Files | QDir::Hidden);
        {
            // Half the finished backup's size: a copy of 200000 bytes would be cut at 100000. The
            // limit concerns writing only, so the larger register can still be read. The block
            // ends it before the checks.
            const FileSizeLimit full(static_cast<rlim_t>(yesterdays.size() / 2));
            QVERIFY(click(frmbackup, QStringLiteral("Command3")));
        }
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY2(fixture->lastMessage().text.startsWith(QStringLiteral("数据库备份失败：")),
                 qPrintable(fixture->lastMessage().text));
        // The message has to close with the destination, written with the platform's separators,
        // so the clerk knows which file was not renewed.
        QVERIFY2(fixture->lastMessage().text.endsWith(QDir::toNativeSeparators(destination)),
                 qPrintable(fixture->lastMessage().text));
        QCOMPARE(bytesOf(destination), yesterdays);
        QCOMPARE(QDir(fixture->programDirectory()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        QCOMPARE(fixture->registerBytes(), registerBefore);
        QVERIFY(frmbackup->isVisible());
    }

    void screenshot() {
        HUJI_SHOTS_ONLY();
        choose(store::registerPath(), QString());
        // The parent is taken, not the screen alone, so that the picture shows the screen in its
        // surroundings.
        shoot(frmbackup->parentWidget(), QStringLiteral("frmbackup"));
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
HUJI_TEST_MAIN(BackupTest)
#include "tst_backup.moc"
