/*
 * Checks that work on the register leaves a hash-chained log of operators' actions, and that
 * tampering with that log is noticed. The tests share one pattern: a fresh register from the
 * fixture, a seeded scene, operations run through the store's own functions, then either the log
 * read back or the built program run with --verify-log and its printed lines and exit code
 * compared. For the anchor tests the order matters: the day's work comes first, then the daily
 * copy that yields the anchors, then the tampering, then the check. The scene's contents and the
 * four rows of the day's work are shared assumptions, since the expected messages quote their
 * numbers, names and counts.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "store/backend.h"
#include "store/backups.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/loganchors.h"
#include "store/movedout.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/registercopy.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "store/users.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;
namespace kinds = huji::store::oplog::kinds;

namespace {

using Operation = std::function<void(Connection&)>;

// The store hands rows out newest first, so the list is turned round and log[0] is the oldest row.
// The limit of 1000 is far above what the callers write; a test that logged more would silently
// lose its oldest rows here.
QList<oplog::Row> wholeLog() {
    Connection db = OpenDatabase();
    QList<oplog::Row> rows = oplog::newestFirst(db, {}, std::nullopt, 1000);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// A household "1-1" headed by 张三 (A) with 李四 (B), who moved out alone to 上海; the account "li".
void seedScene(test::RegisterFixture& fixture) {
    // Seeding puts records in place without logging them: eachOperationLeavesOneRow counts exactly
    // one row after its operation, and the day's work starts at number 1. Together with admin this
    // account makes the two users that the clearing cases report as deleted.
    fixture.seedUser(QStringLiteral("li"), QStringLiteral("pw"));
    store::HouseholdRecord h = test::household(QStringLiteral("1-1"), QStringLiteral("张三"));
    // The modify cases expect this address as the old value (和平里1号 → 新址), and the case without
    // change passes it again, so it has to match them exactly.
    h.address = QStringLiteral("和平里1号");
    store::PersonRecord b =
        test::person(QStringLiteral("B"), QStringLiteral("李四"), QStringLiteral("1-1"), QStringLiteral("妻"));
    // The flag and the moved-out record are seeded as a pair. B stays among the household's
    // persons, which is why clearing counts 2 persons and 1 moved-out record, and cancelling the
    // household lists 李四（B） both as a person and as a moved-out record.
    b.movedOut = true;
    fixture.seedHousehold(h, {test::person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")), b});
    fixture.seedMovedOutPerson({QStringLiteral("2026-1-1"), QStringLiteral("上海"), QStringLiteral("李四"),
                                QStringLiteral("B"), QStringLiteral("1-1")});
}

// The sqlite3 command line on the register file, or psql on the server's database as its superuser
// with the triggers off: someone with the register in hand but not the program.
void tamper(const QString& statements) {
    // A failed check in here returns from this helper and marks the test failed; unless Qt Test is
    // set to throw on failure, the caller then carries on with the register as it is.
    QProcess tool;
    if (test::RegisterFixture::onServer()) {
        // The SET has to travel in the same -c string as the statements, because the setting lasts
        // only as long as the session; a second psql run would start with the triggers on again.
        // -X keeps a personal psqlrc from influencing the run.
        tool.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), registerSettings().dbname, QStringLiteral("-c"),
                    QStringLiteral("SET session_replication_role = replica; ") + statements});
    } else {
        tool.start(QStringLiteral("sqlite3"), {registerPath(), statements});
    }
    // waitForFinished() also returns false when the tool could not be started, hence the hint
    // about installing it. The exit code is looked at only after that, since it means nothing for
    // a process that never ran.
    QVERIFY2(tool.waitForFinished(), "the database's own tool did not run; are sqlite3 and psql installed?");
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
}

// Holds what the program printed on standard output, trimmed at both ends. The first line is the
// verdict on the chain and the following ones report on the anchors; lines() therefore has no
// empty last entry that would upset a comparison of the whole list.
struct VerifyRun {
    int exitCode;
    QString output;
    QStringList lines() const { return output.split(QLatin1Char('\n')); }
    QString firstLine() const { return lines().value(0); }
};

// A server's register is the one the program's own data folder names: the program, linked beside the
// fixture's data folder, finds it there as an office's program finds its own.
QString programBesideTheRegister() {
    // A hard link has a path of its own beside the data folder, whereas a symbolic link can be
    // resolved back to the folder the program was built in. Linking fails across file systems, and
    // then a copy serves. A test that runs the program twice, as the copy to a server does, finds
    // the link already there and uses it again.
    const QString linked = programDirectory() + QStringLiteral("/huji");
    if (!QFile::exists(linked) && ::link(HUJI_PROGRAM, QFile::encodeName(linked).constData()) != 0) {
        QFile::copy(QStringLiteral(HUJI_PROGRAM), linked);
    }
    return linked;
}

// The program run as an office runs it; `searchPath`, when given, is the only folder it looks for
// journalctl in.
VerifyRun runProgram(const QString& program, const QStringList& arguments, const QString& searchPath) {
    QProcess process;
    if (!searchPath.isEmpty()) {
        // The search path replaces PATH instead of extending it, and only for the child process,
        // so the machine's own journalctl cannot be found by accident. Without a search path the
        // child inherits the environment and may read the real journal; the tests that run it so
        // compare just the first line and the exit code.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), searchPath);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    process.waitForFinished();
    // Standard error is not collected, so a program that fails before printing shows up as an
    // empty first line. Trimming drops the final newline, which would otherwise add an empty line
    // to the split output.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// --verify-log on the register file named, or on the server's register.
VerifyRun runVerifyLog(const QString& searchPath = {}) {
    // On a server no register is named on the command line: which one is checked follows from
    // where the program stands. For a file the path is passed explicitly, so the program can run
    // from its build folder.
    if (test::RegisterFixture::onServer()) {
        return runProgram(programBesideTheRegister(), {QStringLiteral("--verify-log")}, searchPath);
    }
    return runProgram(QStringLiteral(HUJI_PROGRAM), {QStringLiteral("--verify-log"), registerPath()}, searchPath);
}

// The day's work of the tampering cases: a login, a corrected household, an account, an exit.
void writeTheDaysWork() {
    // With the log empty beforehand these calls give the rows 1 to 4: login 1, 修改户口 2, 添加用户 3,
    // exit 4. The tampering statements pick rows by these numbers and the expected messages repeat
    // them, so a record added, dropped or moved here changes nearly all of those cases.
    Connection db = OpenDatabase();
    oplog::record(db, test::actor(), {kinds::kLogin, QStringLiteral("admin"), {}, {}});
    // The result of find() is dereferenced unchecked, so household 1-1 must be registered before
    // this runs; seedScene sees to that.
    operations::correctHousehold(db, test::actor(), *households::find(db, QStringLiteral("1-1")),
                                 QStringLiteral("农业户口"), QStringLiteral("新址"));
    operations::addUser(db, test::actor(), QStringLiteral("wang"), QStringLiteral("口令"));
    oplog::record(db, test::actor(), {kinds::kExit, QStringLiteral("admin"), {}, {}});
}

// The lines the program hands the system's journal while the work runs.
QStringList anchorsWritten(const std::function<void()>& work) {
    QStringList lines;
    QMutex linesLock;
    // The sink captures this function's local list and lock by reference, so it must not stay
    // installed after the return. The lock allows for a line arriving from another thread than the
    // one running the work.
    const loganchors::Sink journal = loganchors::replaceSink([&](const QString& line) {
        const QMutexLocker locked(&linesLock);
        lines << line;
    });
    // Declared last, the guard is destroyed first: the earlier sink is back in place before the
    // list and the lock go away, also when the work throws.
    const auto putBack = qScopeGuard([&] { loganchors::replaceSink(journal); });
    work();
    return lines;
}

// A journalctl of the test's own, the only one on the program's PATH: asked as the program asks, it
// prints the lines as the journal would hold them, then ends with the exit code given.
class FakeJournal {
  public:
    // The folder holding the script is deleted together with this object, so it must live until
    // the program run that searches it has finished.
    explicit FakeJournal(const QStringList& lines, int exitCode = 0, const QString& complaint = {}) {
        QFile script(folder_.filePath(QStringLiteral("journalctl")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script's PATH holds nothing but this folder, so cat is called by its full path. The
        // quoted 'END' stops the shell from expanding anything in the journal lines. A call with
        // other arguments ends with 64 instead of the expected answer, so a change in how the
        // program asks is noticed. The two-string arg() fills %1 and %2 in one pass, and the next
        // one fills %3 with the exit code.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "[ \"$*\" = \"-q -o cat -t huji\" ] || { echo \"asked: $*\" >&2; exit 64; }\n"
                                    "/bin/cat <<'END'\n%1\nEND\n"
                                    "[ -z '%2' ] || echo '%2' >&2\n"
                                    "exit %3\n")
                         .arg(lines.join(QLatin1Char('\n')), complaint)
                         .arg(exitCode)
                         .toUtf8());
        // Closing flushes the text and must come before the program runs: Linux refuses to execute
        // a file that is still open for writing.
        script.close();
        // Without the execute permission the search along PATH would pass the script over, and the
        // program would report that there is no journalctl.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString searchPath() const { return folder_.path(); }

  private:
    QTemporaryDir folder_;
};

// A journal line of another register, which the check leaves alone.
const QString kOtherRegistersAnchor =
    QStringLiteral("操作日志链头 register=/别处/data/db.mdb 序号=9 哈希=%1 缘由=每日自动备份").arg(QString(64, u'e'));

// Has no %1 in it, unlike the findings that name their source; anchorsFindWhatTheChainCannot uses
// that difference to decide whether a source is to be filled in.
const QString kAnchorsAgree = QStringLiteral("链头记录都与操作日志相符。");
const QString kNoAnchors = QStringLiteral("没有可核对的链头记录：日志末尾被删掉的记录、被清空或重建的日志都查不出来。");
// The same moment the test actor's rows carry (2026-12-22 9:05:07), handed to writeCopy so that
// the daily copy's time does not depend on when the suite runs.
const QDateTime kCopyTime(QDate(2026, 12, 22), QTime(9, 5, 7));

using Tampering = std::function<void()>;

// Another office's register, with a log of its own, as a file.
void writeAnotherRegister(const QString& path) {
    // A SQLite file whichever backend the suite runs on. Its log starts with a login by 别人,
    // whereas the fixture's log starts with admin's; that differing first row is what the check's
    // message gives as the reason for leaving the file aside.
    createRegister(sqliteBackend(), path, hashPassword(QStringLiteral("别的口令")));
    Connection db(sqliteBackend(), path);
    oplog::record(db, test::actor(QStringLiteral("别人")), {kinds::kLogin, QStringLiteral("别人"), {}, {}});
}

}  // namespace

// Lets addColumn, newRow and QFETCH carry the std::function types as test data. The macro
// specialises a Qt template and so has to stand at global scope, after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Tampering)

class OperatorLogTest : public QObject {
    Q_OBJECT

  private:
    // Made anew for each data row, as Qt Test calls init() and cleanup() around every one of them.
    // cleanup() has to drop the old one: assigning in init() alone would construct the second
    // fixture while the first still existed.
    std::unique_ptr<test::RegisterFixture> fixture;

  private Q_SLOTS:
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // Each change of the register leaves one row naming its kind, its record and what it changed.
    void eachOperationLeavesOneRow_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("related");
        QTest::addColumn<QStringList>("detailsContain");
        // Hashed once and captured by value in the two lambdas that need it, because they run long
        // after this function has returned. The operations are stored as functions for a related
        // reason: Qt Test fills the table before init() has made the row's register, so nothing
        // can be done to a register here.
        const QString hash = hashPassword(QStringLiteral("新口令"));
        const auto row = [](const char* name, Operation operation, const QString& kind, const char* record,
                            const char* related, const QStringList& details) {
            QTest::newRow(name) << operation << kind << QString::fromUtf8(record) << QString::fromUtf8(related)
                                << details;
        };
        row("create household",
            [](Connection& db) {
                operations::createHousehold(db, test::actor(), test::household("2-2", "王五"),
                                            test::person("C", "王五", "2-2"));
            },
            kinds::kCreateHousehold, "2-2", "C", {"户号：2-2", "户主姓名：王五", "户主：姓名：王五", "身份证号：C"});
        row("add person",
            [](Connection& db) {
                operations::addPerson(db, test::actor(), test::person("D", "赵六", "1-1", "子"), false, false);
            },
            kinds::kAddPerson, "D", "1-1", {"姓名：赵六", "与户主关系：子", "户号：1-1"});
        // The same addPerson call as in the case above, but with an origin set and the first flag
        // true: the row is then logged as a move-in and its details name 天津.
        row("move a person in",
            [](Connection& db) {
                store::PersonRecord p = test::person("D", "赵六", "1-1", "子");
                p.moveInFrom = QStringLiteral("天津");
                operations::addPerson(db, test::actor(), p, true, false);
            },
            kinds::kMoveInPerson, "D", "1-1", {"何地迁入：天津"});
        row("modify household",
            [](Connection& db) {
                operations::correctHousehold(db, test::actor(), *households::find(db, "1-1"), "农业户口", "新址");
            },
            kinds::kModifyHousehold, "1-1", "", {"户别：非农业户口 → 农业户口", "住址：和平里1号 → 新址"});
        // Passes the values the household already has. A correction that corrects nothing still
        // leaves its row, with 没有改动 in place of a list of old and new values.
        row("modify household without change",
            [](Connection& db) {
                operations::correctHousehold(db, test::actor(), *households::find(db, "1-1"), "非农业户口",
                                             "和平里1号");
            },
            kinds::kModifyHousehold, "1-1", "", {"没有改动"});
        // The row is filed under the new number A2, with the old number A as the related record,
        // so it ties both together. personHistoryFollowsTheRecord depends on a search for A2
        // reaching rows written while the person was still A. Fields empty before the change are
        // shown as （空）.
        row("modify person",
            [](Connection& db) {
                const PersonRecord a = *persons::find(db, "A");
                operations::correctPerson(db, test::actor(), a,
                                          {a.name, "A2", a.education, a.maritalStatus, "工人", "新单位"});
            },
            kinds::kModifyPerson, "A2", "A", {"身份证号：A → A2", "工作单位：（空） → 新单位", "职业：（空） → 工人"});
        row("move a person out",
            [](Connection& db) {
                // A head moves out only with the household: a member of it does.
                persons::insert(db, test::person("E", "王小", "1-1", "子"));
                // The insert above goes straight to the persons' table and logs nothing, so the
                // move remains the single row the test counts.
                operations::movePersonOut(db, test::actor(), {"2026-12-22", "北京", "王小", "E", "1-1"});
            },
            kinds::kMovePersonOut, "E", "1-1", {"迁出日期：2026-12-22", "迁往何地：北京"});
        // B has already moved out in the scene, so the cancelled record includes the moved-out
        // entry, and the details must keep its destination 上海, which is gone from the register
        // afterwards.
        row("cancel a person", [](Connection& db) { operations::cancelPerson(db, test::actor(), "B"); },
            kinds::kCancelPerson, "B", "1-1", {"姓名：李四", "与户主关系：妻", "迁出记录：", "迁往何地：上海"});
        row("move a household out",
            [](Connection& db) {
                operations::moveHouseholdOut(db, test::actor(), {"2026-12-22", "广州", "1-1", "张三"});
            },
            kinds::kMoveHouseholdOut, "1-1", "", {"迁往何地：广州", "删除人口：张三（A）、李四（B）"});
        row("cancel a household", [](Connection& db) { operations::cancelHousehold(db, test::actor(), "1-1"); },
            kinds::kCancelHousehold, "1-1", "",
            {"住址：和平里1号", "删除人口：张三（A）、李四（B）", "删除人迁出记录：李四（B）"});
        row("clear users", [hash](Connection& db) { operations::clearUsers(db, test::actor(), hash); },
            kinds::kClearUsers, "", "", {"删除用户 2 个，重建用户 admin"});
        // The counts are the scene's: household 1-1, persons A and B, no moved-out household and
        // B's moved-out record. Seeding more in seedScene changes this text as well as that of the
        // two cases clearing users.
        row("clear register", [](Connection& db) { operations::clearRegister(db, test::actor()); },
            kinds::kClearRegister, "", "", {"删除户口 1 条、人口 2 条、户迁出记录 0 条、人迁出记录 1 条"});
        row("clear all", [hash](Connection& db) { operations::clearAll(db, test::actor(), hash); }, kinds::kClearAll,
            "", "", {"删除用户 2 个", "删除户口 1 条、人口 2 条"});
        row("add user", [](Connection& db) { QVERIFY(operations::addUser(db, test::actor(), "wang", "口令")); },
            kinds::kAddUser, "wang", "", {});
        // The empty list asks nothing of the details by itself; for the account cases the part
        // that matters is the search for secrets at the end of the test, which applies to every
        // row.
        row("change password", [](Connection& db) { operations::changePassword(db, test::actor(), "li", "新口令"); },
            kinds::kChangePassword, "li", "", {});
        row("delete user", [](Connection& db) { QVERIFY(operations::removeUser(db, test::actor(), "li", "pw")); },
            kinds::kDeleteUser, "li", "", {});
    }

    void eachOperationLeavesOneRow() {
        QFETCH(Operation, operation);
        QFETCH(QString, kind);
        QFETCH(QString, record);
        QFETCH(QString, related);
        QFETCH(QStringList, detailsContain);
        seedScene(*fixture);
        {
            // The connection is gone before the log is read back through another one. A change
            // that was left uncommitted would be lost with it, and the log would then be found
            // empty.
            Connection db = OpenDatabase();
            operation(db);
        }
        const QList<oplog::Row> log = wholeLog();
        QCOMPARE(log.size(), 1);
        const oplog::Row& row = log[0];
        QCOMPARE(row.kind, kind);
        QCOMPARE(row.record, record);
        QCOMPARE(row.related, related);
        QCOMPARE(row.user, QStringLiteral("admin"));
        QCOMPARE(row.workstation, QStringLiteral("工作站1"));
        // The shown time has the hour without a leading zero, the sortable one with it. Compared
        // as text, 9:05:07 would come after 10:00:00, while 09:05:07 comes before it, so the two
        // columns cannot stand in for each other.
        QCOMPARE(row.time, QStringLiteral("2026-12-22 9:05:07"));
        QCOMPARE(row.sortableTime, QStringLiteral("2026-12-22 09:05:07"));
        for (const QString& part : detailsContain) {
            QVERIFY2(row.details.contains(part), qPrintable(row.details));
        }
        // Neither passwords nor their hashes reach the log.
        for (const QString& secret : {QStringLiteral("口令"), QStringLiteral("pw"), QStringLiteral("$argon2")}) {
            // 口令 is also found inside 新口令, so one search covers both passwords; pw is the one
            // seedScene gave li, and $argon2 is how an encoded Argon2 hash begins.
            QVERIFY2(!row.details.contains(secret), qPrintable(row.details));
        }
    }

    // The change and its row stand or fall together: a failure of either leaves neither.
    void changeAndItsRowFailTogether_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("table");
        // Carried as an int, so the enum needs no metatype declaration of its own; the test casts
        // it back before setting the fault.
        QTest::addColumn<int>("statement");
        const auto create = [](Connection& db) {
            operations::createHousehold(db, test::actor(), test::household("2-2", "王五"),
                                        test::person("C", "王五", "2-2"));
        };
        // The household of the scene has moved out; another, still registered, is corrected.
        const auto modify = [](Connection& db) {
            operations::correctHousehold(db, test::actor(), *households::find(db, "3-3"), "农业户口", "新址");
        };
        const auto cancel = [](Connection& db) { operations::cancelHousehold(db, test::actor(), "1-1"); };
        const auto addUser = [](Connection& db) { operations::addUser(db, test::actor(), "wang", "口令"); };
        const auto row = [](const char* name, Operation operation, const char* table,
                            test::faults::Statement statement) {
            QTest::newRow(name) << operation << QString::fromUtf8(table) << static_cast<int>(statement);
        };
        // For each change one case breaks a statement of the change itself and another breaks the
        // insert into 操作日志. The first shows that no row is left for a change that did not happen,
        // the second that no change stays without its row. Adding a user has just the second kind.
        row("create household, its head fails", create, "人口表", test::faults::Statement::Insert);
        row("create household, its row fails", create, "操作日志", test::faults::Statement::Insert);
        row("modify household, the update fails", modify, "户口表", test::faults::Statement::Update);
        row("modify household, its row fails", modify, "操作日志", test::faults::Statement::Insert);
        row("cancel household, the last delete fails", cancel, "户迁出表", test::faults::Statement::Delete);
        row("cancel household, its row fails", cancel, "操作日志", test::faults::Statement::Insert);
        row("add user, its row fails", addUser, "操作日志", test::faults::Statement::Insert);
    }

    void changeAndItsRowFailTogether() {
        QFETCH(Operation, operation);
        QFETCH(QString, table);
        QFETCH(int, statement);
        seedScene(*fixture);
        // Gives household 1-1 an entry in 户迁出表, so that cancelling it has something to delete
        // there and can meet the fault set on that delete.
        fixture->seedMovedOutHousehold({"2026-1-1", "天津", "1-1", "张三"});
        fixture->seedHousehold(test::household("3-3", "钱七"));
        // Set only after all seeding, because the seeds write to the same tables and would run
        // into the fault themselves.
        test::faults::failOn(table, static_cast<test::faults::Statement>(statement));
        // Taken after the fault is in place, and compared before it is cleared, so that whatever
        // setting a fault does to the register is part of both readings and the operation alone
        // can make them differ.
        const QByteArray before = fixture->registerBytes();
        {
            Connection db = OpenDatabase();
            // The exception must come out of the operation as a StoreError. The enclosing block
            // then ends the connection, so the comparison sees the register as the failed change
            // left it.
            QVERIFY_THROWS_EXCEPTION(StoreError, operation(db));
        }
        QCOMPARE(fixture->registerBytes(), before);
        test::faults::clearAll();
        QVERIFY(wholeLog().isEmpty());
    }

    // Three operations, two of them clearing, must leave three rows. Had either clearing emptied
    // the log, fewer would remain. The final check on the chain shows that the rows written by the
    // clearings continue from those before them.
    void clearingKeepsTheLog() {
        seedScene(*fixture);
        Connection db = OpenDatabase();
        operations::addUser(db, test::actor(), QStringLiteral("wang"), QStringLiteral("口令"));
        operations::clearAll(db, test::actor(), hashPassword(QStringLiteral("新口令")));
        operations::clearRegister(db, test::actor());
        const QList<oplog::Row> log = wholeLog();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].kind, kinds::kAddUser);
        QCOMPARE(log[2].kind, kinds::kClearRegister);
        QCOMPARE(oplog::verify(db).outcome, oplog::Verdict::Outcome::Intact);
    }

    // Tampering with the file through the sqlite3 command line: --verify-log names what was done.
    void verifyLogFindsTampering_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("untouched") << QString() << 0 << QStringLiteral("操作日志完好：共 4 条记录，哈希链没有断开。");
        QTest::newRow("altered") << QStringLiteral("UPDATE 操作日志 SET 详情 = '住址：无' WHERE 序号 = 2") << 1
                                 << QStringLiteral(
                                        "操作日志被改动过：第 2 条记录（2026-12-22 9:05:07，admin，修改户口）"
                                        "与哈希链不符。");
        QTest::newRow("user changed") << QStringLiteral("UPDATE 操作日志 SET 用户 = 'li' WHERE 序号 = 3") << 1
                                      << QStringLiteral(
                                             "操作日志被改动过：第 3 条记录（2026-12-22 9:05:07，li，"
                                             "添加用户）与哈希链不符。");
        // The remaining numbers are 1, 3 and 4, and the gap tells that row 2 is missing. With two
        // neighbouring rows gone the message gives the range 2 to 3 instead of reporting them one
        // by one.
        QTest::newRow("removed") << QStringLiteral("DELETE FROM 操作日志 WHERE 序号 = 2") << 1
                                 << QStringLiteral("操作日志有记录被删除：第 2 条记录不见了。");
        QTest::newRow("two removed") << QStringLiteral("DELETE FROM 操作日志 WHERE 序号 IN (2, 3)") << 1
                                     << QStringLiteral("操作日志有记录被删除：第 2 至 3 条记录不见了。");
        // The copy brings the number 2 a second time. The genuine row 2 is still there and fits,
        // so the surplus one is reported as inserted and not as a changed row.
        QTest::newRow("inserted in the middle")
            << QStringLiteral("INSERT INTO 操作日志 SELECT * FROM 操作日志 WHERE 序号 = 2") << 1
            << QStringLiteral("操作日志中有插入的记录：序号 2（2026-12-22 9:05:07，admin，修改户口）不属于哈希链。");
        // Number 5 is the one due after row 4, so by its number the row looks like a proper
        // continuation; its hash does not follow from row 4, and it is reported as altered, not as
        // inserted.
        QTest::newRow("inserted at the end")
            << QStringLiteral(
                   "INSERT INTO 操作日志 VALUES (5, '2026-12-23 8:00:00', '2026-12-23 08:00:00', 'li', "
                   "'pc', '注销户口', '1-1', '', '', 'ab12')")
            << 1 << QStringLiteral("操作日志被改动过：第 5 条记录（2026-12-23 8:00:00，li，注销户口）与哈希链不符。");
        // The NULL number appears in the message as nothing at all, which accounts for the blank
        // after 序号. The other columns are copied from row 3, hence 添加用户.
        QTest::newRow("inserted without a number")
            << QStringLiteral(
                   "INSERT INTO 操作日志 SELECT NULL, 时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希 "
                   "FROM 操作日志 WHERE 序号 = 3")
            << 1
            << QStringLiteral("操作日志中有插入的记录：序号 （2026-12-22 9:05:07，admin，添加用户）不属于哈希链。");
        // The hash is compared as the program wrote it, not only as the number it spells.
        QTest::newRow("hash rewritten in capitals")
            << QStringLiteral("UPDATE 操作日志 SET 哈希 = upper(哈希) WHERE 序号 = 3") << 1
            << QStringLiteral("操作日志被改动过：第 3 条记录（2026-12-22 9:05:07，admin，添加用户）与哈希链不符。");
    }

    void verifyLogFindsTampering() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("the tampering is done with the sqlite3 tool on the register file");
        }
        QFETCH(QString, statement);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        seedScene(*fixture);
        writeTheDaysWork();
        // The untouched case has no statement, and the tool is not run for it.
        if (!statement.isEmpty()) {
            tamper(statement);
        }
        const VerifyRun run = runVerifyLog();
        // The chain's verdict comes first; what the anchors say follows it.
        QCOMPARE(run.firstLine(), message);
        QCOMPARE(run.exitCode, exitCode);
    }

    // What the chain cannot see, an anchor kept outside the register can: a copy made before the
    // tampering, or the line the program wrote to the system's journal then. Each case is judged
    // with either alone.
    void anchorsFindWhatTheChainCannot_data() {
        QTest::addColumn<Tampering>("tampering");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("finding");
        // The second list is the first without 序号. Statements that give a copied row another
        // number, or exchange the contents of rows while their numbers stay, need the two apart.
        const QString columns = QStringLiteral("序号, 时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希");
        const QString contents = QStringLiteral("时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希");
        const auto dropAndRecreate = [] {
            tamper(QStringLiteral("DROP TABLE 操作日志"));
            // As the program itself gives a register without a log its log at the next start.
            QVERIFY(addOperatorLog(registerLocation()));
        };
        struct Case {
            const char* name;
            Tampering tampering;
            // One code for the chain and the anchors together: a finding by either makes it 1.
            // That is why some cases expect an intact chain as the verdict and still an exit code
            // of 1.
            int exitCode;
            QString verdict;
            QString finding;  // %1: where the anchor was read
        };
        // The anchor records the head of the chain, row 4 and its hash. Changing or removing row 2
        // leaves that head where it was, so the chain complains and the anchors agree. Cutting
        // rows off the end, emptying the log or chaining it again leaves a chain that is sound in
        // itself, and there the anchor alone gives the tampering away.
        const QList<Case> cases = {
            {"untouched", [] {}, 0, QStringLiteral("操作日志完好：共 4 条记录，哈希链没有断开。"), kAnchorsAgree},
            {"row altered", [] { tamper(QStringLiteral("UPDATE 操作日志 SET 详情 = '住址：无' WHERE 序号 = 2")); }, 1,
             QStringLiteral("操作日志被改动过：第 2 条记录（2026-12-22 9:05:07，admin，修改户口）与哈希链不符。"),
             kAnchorsAgree},
            {"row removed", [] { tamper(QStringLiteral("DELETE FROM 操作日志 WHERE 序号 = 2")); }, 1,
             QStringLiteral("操作日志有记录被删除：第 2 条记录不见了。"), kAnchorsAgree},
            {"row inserted",
             [=] {
                 // The literal 0 takes the place of 序号 and %2 supplies the rest, giving a copy of
                 // row 2 that stands before the chain's first number.
                 tamper(QStringLiteral("INSERT INTO 操作日志 (%1) SELECT 0, %2 FROM 操作日志 WHERE 序号 = 2")
                            .arg(columns, contents));
             },
             1, QStringLiteral("操作日志中有插入的记录：序号 0（2026-12-22 9:05:07，admin，修改户口）不属于哈希链。"),
             kAnchorsAgree},
            {"rows swapped",
             [=] {
                 // 5 - 序号 pairs the two rows: 2 takes the contents of 3, and 3 those of 2. The
                 // temporary table keeps the old contents, so neither row reads what the other has
                 // just been given. The numbers stay, so there is no gap; row 2 now reads 添加用户 and
                 // is the first whose hash does not fit.
                 tamper(
                     QStringLiteral("CREATE TEMP TABLE 换 AS SELECT * FROM 操作日志 WHERE 序号 IN (2, 3); "
                                    "UPDATE 操作日志 SET (%1) = (SELECT %1 FROM 换 WHERE 换.序号 = 5 - 操作日志.序号) "
                                    "WHERE 序号 IN (2, 3)")
                         .arg(contents));
             },
             1, QStringLiteral("操作日志被改动过：第 2 条记录（2026-12-22 9:05:07，admin，添加用户）与哈希链不符。"),
             kAnchorsAgree},
            {"newest rows removed", [] { tamper(QStringLiteral("DELETE FROM 操作日志 WHERE 序号 >= 3")); }, 1,
             QStringLiteral("操作日志完好：共 2 条记录，哈希链没有断开。"),
             QStringLiteral("操作日志末尾的记录被删除了：%1记下的链头是第 4 条记录，现在的日志只到第 2 条。")},
            {"all rows removed", [] { tamper(QStringLiteral("DELETE FROM 操作日志")); }, 1,
             QStringLiteral("操作日志完好：共 0 条记录，哈希链没有断开。"),
             QStringLiteral("操作日志被清空或重建过：%1记下的链头是第 4 条记录，现在的日志中没有记录。")},
            {"table dropped and re-created", dropAndRecreate, 1,
             QStringLiteral("操作日志完好：共 0 条记录，哈希链没有断开。"),
             QStringLiteral("操作日志被清空或重建过：%1记下的链头是第 4 条记录，现在的日志中没有记录。")},
            {"table re-created, a row written since",
             [=] {
                 dropAndRecreate();
                 Connection db = OpenDatabase();
                 // In the new table the numbering starts again, so this row is number 1. Measured
                 // against an anchor at row 4 the log looks cut short, and the message differs
                 // from that of an empty log.
                 oplog::record(db, test::actor(QStringLiteral("li")), {kinds::kLogin, QStringLiteral("li"), {}, {}});
             },
             1, QStringLiteral("操作日志完好：共 1 条记录，哈希链没有断开。"),
             QStringLiteral("操作日志末尾的记录被删除了：%1记下的链头是第 4 条记录，现在的日志只到第 1 条。")},
            {"chain recomputed from a row on",
             [] {
                 tamper(QStringLiteral("DELETE FROM 操作日志 WHERE 序号 >= 2"));
                 // The rows written again through the program's own chaining: every hash is right.
                 Connection db = OpenDatabase();
                 oplog::record(db, test::actor(), {kinds::kModifyHousehold, QStringLiteral("1-1"), {}, "住址：无"});
                 oplog::record(db, test::actor(), {kinds::kAddUser, QStringLiteral("wang"), {}, {}});
                 // Ends up as row 4 again, with the same content as the original exit, so neither
                 // the count nor this row looks different. Its hash does differ from the anchor's,
                 // because each hash builds on the one before and row 2 now has other details.
                 oplog::record(db, test::actor(), {kinds::kExit, QStringLiteral("admin"), {}, {}});
             },
             1, QStringLiteral("操作日志完好：共 4 条记录，哈希链没有断开。"),
             QStringLiteral("操作日志与链头记录不符：第 4 条记录与%1记下的不同，从这条或更早的记录起日志被改写过"
                            "（哈希链是重新算过的），或整个日志被重建过。")},
            // A row appended with a correct chain is what an operator's work looks like: nothing kept
            // outside the register tells the two apart. Only a server's rights stand behind who may append.
            {"forged row appended with a correct chain",
             [] {
                 Connection db = OpenDatabase();
                 // Becomes row 5. The anchor's row 4 is still present with its hash, so the
                 // anchors agree and the exit code is 0.
                 oplog::record(db, test::actor(QStringLiteral("li")),
                               {kinds::kCancelHousehold, QStringLiteral("1-1"), {}, {}});
             },
             0, QStringLiteral("操作日志完好：共 5 条记录，哈希链没有断开。"), kAnchorsAgree},
        };
        // Every case is run once per kind of anchor: 11 cases give 22 rows, and a file register
        // adds the dropped table for each kind, making 24.
        for (const QString& anchor : {QStringLiteral("copy"), QStringLiteral("journal")}) {
            for (const Case& c : cases) {
                QTest::addRow("%s, %s", c.name, qPrintable(anchor))
                    << c.tampering << anchor << c.exitCode << c.verdict << c.finding;
            }
            if (!test::RegisterFixture::onServer()) {
                // A file's register without a log passes as one made before the log was kept.
                QTest::addRow("table dropped, %s", qPrintable(anchor))
                    << Tampering([] { tamper(QStringLiteral("DROP TABLE 操作日志")); }) << anchor << 1
                    << QStringLiteral("户籍数据库中还没有操作日志。")
                    << QStringLiteral("操作日志被清空或重建过：%1记下的链头是第 4 条记录，现在的日志中没有记录。");
            }
        }
    }

    void anchorsFindWhatTheChainCannot() {
        QFETCH(Tampering, tampering);
        QFETCH(QString, anchor);
        QFETCH(int, exitCode);
        QFETCH(QString, verdict);
        QFETCH(QString, finding);
        seedScene(*fixture);
        writeTheDaysWork();
        QString copy;
        // Writing the daily copy yields both anchors at once: the file itself and one line for the
        // journal. It has to happen before the tampering, so that both describe the head at row 4.
        const QStringList written = anchorsWritten([&] { copy = backups::writeCopy(backups::Kind::Daily, kCopyTime); });
        QCOMPARE(written.size(), 1);
        // An empty folder as the search path means that no journalctl is found, which leaves the
        // copy as the only anchor.
        QTemporaryDir noJournal;
        std::unique_ptr<FakeJournal> journal;
        QString searchPath = noJournal.path();
        QString source = QStringLiteral("副本 ") + QFileInfo(copy).fileName();
        if (anchor == QLatin1String("journal")) {
            // The copy is deleted so that the journal line has to carry the finding alone. Two
            // lines that must be ignored are put in front of it, one of another register and one
            // that is no anchor.
            QVERIFY(QFile::remove(copy));
            journal = std::make_unique<FakeJournal>(
                QStringList{kOtherRegistersAnchor, QStringLiteral("别的消息"), written.first()});
            searchPath = journal->searchPath();
            source = QStringLiteral("系统日志（每日自动备份）");
        }
        tampering();
        const VerifyRun run = runVerifyLog(searchPath);
        QCOMPARE(run.firstLine(), verdict);
        // A finding with %1 gets the name of the anchor's source, the others are taken as they
        // are. The line may stand anywhere in the output, and the whole output is shown when it is
        // missing.
        QVERIFY2(run.lines().contains(finding.contains(QLatin1String("%1")) ? finding.arg(source) : finding),
                 qPrintable(run.output));
        QCOMPARE(run.exitCode, exitCode);
    }

    // The check says which anchors it read and which it left aside; an anchor it cannot read makes no
    // untouched log fail.
    void checkSaysWhatItRead_data() {
        QTest::addColumn<bool>("dailyCopy");
        QTest::addColumn<QString>("besideIt");  // another file in the backup folder
        QTest::addColumn<QString>("journal");   // none, fails, other registers, this register
        QTest::addColumn<QStringList>("said");  // the lines after the chain's verdict; <folder>: the backup folder
        // The first arg() call fills the number of copies used and the second what was learnt of
        // the journal. <folder> stays as it is until the test runs, since the backup folder is not
        // known while the table is filled.
        const QString read = QStringLiteral("链头记录：备份文件夹 <folder> 中可核对的副本 %1 个；%2。");
        const QString noJournalctl = QStringLiteral("系统日志读不到：本机没有 journalctl 命令");
        QTest::newRow("a copy, no journalctl")
            << true << QString() << "none" << QStringList{read.arg(1).arg(noJournalctl), kAnchorsAgree};
        // The fake journalctl ends with 1 and a complaint on standard error; the line must quote
        // that complaint, and the exit code of the check must still be 0.
        QTest::newRow("no copy, a journal that cannot be read")
            << false << QString() << "fails"
            << QStringList{read.arg(0).arg(QStringLiteral("系统日志读不到：journalctl 出错（Failed to open journal）")),
                           kNoAnchors};
        QTest::newRow("a journal of other registers only")
            << false << QString() << "other registers"
            << QStringList{
                   read.arg(0).arg(QStringLiteral("系统日志中没有本户籍数据库的链头记录（只读得到本账号看得见的部分；"
                                                  "systemd-journal 组的账号看得见全部）")),
                   kNoAnchors};
        QTest::newRow("the journal's line of this register")
            << false << QString() << "this register"
            << QStringList{read.arg(0).arg(QStringLiteral("系统日志中有本户籍数据库的链头记录 1 条")), kAnchorsAgree};
        // The count stays at 1, the daily copy: the other register's file is named on a line of
        // its own and not counted, and its differing log does not turn into a finding.
        QTest::newRow("another register's copy beside the register's own")
            << true << "外来.mdb"
            << "none"
            << QStringList{read.arg(1).arg(noJournalctl),
                           QStringLiteral("另一个户籍数据库的副本（操作日志的第一条记录与本数据库的不同），"
                                          "没有用来核对：外来.mdb。"),
                           kAnchorsAgree};
        // The daily copy is removed in this case, so the count of 1 can come only from the file
        // with the hand-given name: a copy is accepted for its contents.
        QTest::newRow("a backup of this register under a name of the clerk's")
            << false << "手动备份.mdb"
            << "none" << QStringList{read.arg(1).arg(noJournalctl), kAnchorsAgree};
        QTest::newRow("a file that is not a register")
            << false << "笔记.mdb"
            << "none"
            << QStringList{read.arg(0).arg(noJournalctl),
                           QStringLiteral("不是户籍数据库或读不出的文件，没有用来核对：笔记.mdb。"), kNoAnchors};
    }

    void checkSaysWhatItRead() {
        QFETCH(bool, dailyCopy);
        QFETCH(QString, besideIt);
        QFETCH(QString, journal);
        QFETCH(QStringList, said);
        seedScene(*fixture);
        writeTheDaysWork();
        QString copy;
        const QStringList written = anchorsWritten([&] { copy = backups::writeCopy(backups::Kind::Daily, kCopyTime); });
        // Only the file goes; the journal line caught while it was written remains in `written`
        // for the case that needs it.
        if (!dailyCopy) {
            QVERIFY(QFile::remove(copy));
        }
        // With no extra file the name is empty and the path is just the folder; none of the
        // branches below matches then, and nothing is written.
        const QString beside = backups::backupDirectory() + QLatin1Char('/') + besideIt;
        if (besideIt == QStringLiteral("外来.mdb")) {
            writeAnotherRegister(beside);
        } else if (besideIt == QStringLiteral("手动备份.mdb")) {
            backups::snapshotCopy(registerPath(), beside);
        } else if (besideIt == QStringLiteral("笔记.mdb")) {
            QFile notes(beside);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("not a register");
        }
        QTemporaryDir noJournal;
        std::unique_ptr<FakeJournal> fake;
        if (journal == QLatin1String("fails")) {
            fake = std::make_unique<FakeJournal>(QStringList{}, 1, QStringLiteral("Failed to open journal"));
        } else if (journal == QLatin1String("other registers")) {
            fake = std::make_unique<FakeJournal>(QStringList{kOtherRegistersAnchor});
        } else if (journal == QLatin1String("this register")) {
            fake = std::make_unique<FakeJournal>(QStringList{kOtherRegistersAnchor, written.value(0)});
        }
        const VerifyRun run = runVerifyLog(fake ? fake->searchPath() : noJournal.path());
        QCOMPARE(run.firstLine(), QStringLiteral("操作日志完好：共 4 条记录，哈希链没有断开。"));
        QStringList expected;
        for (const QString& line : said) {
            expected << QString(line).replace(QStringLiteral("<folder>"),
                                              QDir::toNativeSeparators(backups::backupDirectory()));
        }
        // Everything after the verdict is compared as a whole, so an additional line, a missing
        // one or another order fails the test, unlike in anchorsFindWhatTheChainCannot, which
        // looks for a single line.
        QCOMPARE(run.lines().mid(1), expected);
        QCOMPARE(run.exitCode, 0);
    }

    // Moved to a server, the register keeps its log whole: the server's chain is the file's, row for row.
    void copyToServerKeepsTheChain() {
        if (!test::RegisterFixture::onServer()) {
            QSKIP("a register file is copied to a server in the suite's PostgreSQL pass");
        }
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("db.mdb"));
        createRegister(sqliteBackend(), file, hashPassword(QStringLiteral("旧口令")));
        QList<QVariantList> fileLog;
        {
            // The block ends this connection before the program is started on the same file. The
            // log is read inside it, after the last operation, so fileLog holds the three finished
            // rows.
            Connection db(sqliteBackend(), file);
            oplog::record(db, test::actor(), {kinds::kLogin, QStringLiteral("admin"), {}, {}});
            operations::createHousehold(
                db, test::actor(), test::household(QStringLiteral("1-1"), QStringLiteral("张三")),
                test::person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")));
            operations::addUser(db, test::actor(), QStringLiteral("wang"), QStringLiteral("口令"));
            fileLog = tableRows(db, RegisterTable::OperatorLog);
        }
        // Makes room on the server: the copy is to create the register there, where the fixture
        // has already made one of its own.
        fixture->removeRegister();
        const VerifyRun copied =
            runProgram(programBesideTheRegister(), {QStringLiteral("--copy-register-to-server"), file}, {});
        QCOMPARE(copied.exitCode, 0);
        const VerifyRun run = runVerifyLog();
        QCOMPARE(run.firstLine(), QStringLiteral("操作日志完好：共 3 条记录，哈希链没有断开。"));
        QCOMPARE(run.exitCode, 0);
        Connection server = OpenDatabase();
        // Compares the stored values themselves, numbers, times and hashes included. An intact
        // chain alone would not be enough, since a log chained afresh on the server would pass
        // that check too.
        QCOMPARE(tableRows(server, RegisterTable::OperatorLog), fileLog);
    }

    // Workstations writing at once take turns at the chain's end: one chain, no number twice.
    void concurrentWritersKeepOneChain() {
        constexpr int kWriters = 4;
        constexpr int kRowsEach = 25;
        QList<QThread*> writers;
        QStringList failures;
        QMutex failuresLock;
        for (int w = 0; w < kWriters; ++w) {
            // Each thread opens its own connection, since a Qt database connection may be used
            // only in the thread that created it. w is captured by value because the loop goes on
            // changing it. Store errors are caught here and collected, as an exception leaving the
            // thread's function would end the whole test program.
            writers << QThread::create([w, &failures, &failuresLock] {
                try {
                    Connection db = OpenDatabase();
                    for (int n = 0; n < kRowsEach; ++n) {
                        oplog::record(db, test::actor(QStringLiteral("user%1").arg(w)),
                                      {kinds::kLogin, QString::number(n), {}, {}});
                    }
                } catch (const StoreError& error) {
                    const QMutexLocker locked(&failuresLock);
                    failures << error.message();
                }
            });
        }
        for (QThread* writer : writers) {
            writer->start();
        }
        for (QThread* writer : writers) {
            // Once every writer has been waited for, no other thread touches the failures, and
            // they can be read below without the lock.
            writer->wait();
            delete writer;
        }
        QCOMPARE(failures, QStringList());
        Connection db = OpenDatabase();
        const oplog::Verdict verdict = oplog::verify(db);
        QCOMPARE(verdict.outcome, oplog::Verdict::Outcome::Intact);
        // 4 writers with 25 rows each make 100. An intact chain of fewer rows would mean that a
        // write was lost without an error, which the verdict alone would not show.
        QCOMPARE(verdict.rows, qint64(kWriters * kRowsEach));
    }

    // A register made before the log was kept: accepted, and given the log with nothing else changed.
    void olderRegisterGetsTheLogAndNothingElse() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("a register older than the log is a SQLite file; a server's register has had the log from the start");
        }
        seedScene(*fixture);
        // SQLite removes a table's indexes and triggers along with it, so one statement leaves the
        // register without any trace of the log in its schema.
        tamper(QStringLiteral("DROP TABLE 操作日志"));
        const auto schema = [] {
            Connection db = OpenDatabase();
            QSqlQuery rows = db.run(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
            QStringList found;
            while (rows.next()) {
                found << rows.value(0).toString() + u' ' + rows.value(1).toString() + u' ' + rows.value(2).toString();
            }
            return found;
        };
        const QStringList older = schema();
        QList<QList<QStringList>> rowsBefore;
        for (RegisterTable table : {RegisterTable::Households, RegisterTable::Persons, RegisterTable::Users,
                                    RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons}) {
            rowsBefore << fixture->rows(table);
        }
        verifyRegister(registerPath());
        // The first call adds the log and returns true; the second finds it there, returns false
        // and must leave it alone.
        QVERIFY(addOperatorLog(registerPath()));
        QVERIFY(!addOperatorLog(registerPath()));
        QStringList added = schema();
        // Every entry of the older schema, its SQL text included, must be found unchanged and is
        // struck off. What remains is what was added: exactly three entries, each mentioning 操作日志.
        for (const QString& entry : older) {
            QVERIFY(added.removeOne(entry));
        }
        for (const QString& entry : added) {
            QVERIFY2(entry.contains(QStringLiteral("操作日志")), qPrintable(entry));
        }
        QCOMPARE(added.size(), 3);
        QList<QList<QStringList>> rowsAfter;
        for (RegisterTable table : {RegisterTable::Households, RegisterTable::Persons, RegisterTable::Users,
                                    RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons}) {
            rowsAfter << fixture->rows(table);
        }
        QCOMPARE(rowsAfter, rowsBefore);
        verifyRegister(registerPath());
    }

    // A person's history follows a corrected identity card number back and includes the household it heads.
    void personHistoryFollowsTheRecord() {
        Connection db = OpenDatabase();
        operations::createHousehold(db, test::actor(), test::household("1-1", "张三"),
                                    test::person("A", "张三", "1-1"));
        operations::addPerson(db, test::actor(), test::person("B", "李四", "1-1", "妻"), false, false);
        // Changes the number from A to A2 while the name stays; the later correction changes the
        // name while the number stays. The history has to connect rows from before and after each.
        operations::correctPerson(db, test::actor(), *persons::find(db, "A"),
                                  {"张三", "A2", "本科", "已婚", "工人", "某单位"});
        operations::correctHousehold(db, test::actor(), *households::find(db, "1-1"), "农业户口", "新址");
        operations::correctPerson(db, test::actor(), *persons::find(db, "A2"),
                                  {"张三丰", "A2", "本科", "已婚", "工人", "某单位"});
        QStringList seen;
        // The search is given in small letters and must still find A2. Of the five rows written,
        // three belong: the creation of the household, logged with A as its head, and the two
        // corrections. Adding B and correcting the household's address do not appear, though A2
        // heads that household.
        for (const oplog::Row& row : oplog::history(db, oplog::RecordKind::Person, QStringLiteral("a2"))) {
            seen << row.kind + u' ' + row.record;
        }
        QCOMPARE(seen, (QStringList{"创建新户 1-1", "修改人口 A2", "修改人口 A2"}));
        seen.clear();
        // The household's own history has its creation and its correction. The row for adding B
        // names 1-1 only as the related record and stays out, as do the corrections of the head.
        for (const oplog::Row& row : oplog::history(db, oplog::RecordKind::Household, QStringLiteral("1-1"))) {
            seen << row.kind;
        }
        QCOMPARE(seen, (QStringList{"创建新户", "修改户口"}));
    }
};

HUJI_TEST_MAIN(OperatorLogTest)
#include "tst_oplog.moc"
