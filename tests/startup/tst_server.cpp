// The register on a PostgreSQL server: what only a server does, and how its failures reach the operator.
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/copytoserver.h"
#include "app/launch.h"
#include "shell/mainfrm.h"
#include "shell/session.h"
#include "store/backend.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/movedout.h"
#include "store/operations.h"
#include "store/passwords.h"
#include "store/persons.h"
#include "store/pgbackend.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"
#include "store/users.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// Tables and columns of the database as the server lists them, to show that nothing was changed.
QStringList tablesAndColumns() {
    // Lists "table.column" for the current schema only, which leaves out the server's own
    // catalogs. The fixed order by table and position lets two lists be compared directly. Column
    // types and the rows themselves are not part of it.
    store::Connection db = store::OpenDatabase();
    QSqlQuery columns =
        db.run(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                              "WHERE table_schema = current_schema() ORDER BY 1, ordinal_position"));
    QStringList listed;
    while (columns.next()) {
        listed << columns.value(0).toString() + QLatin1Char('.') + columns.value(1).toString();
    }
    return listed;
}

struct CommandAnswer {
    int exitCode = 0;
    QString out;
    QString err;
};

// Runs the copy command inside the test process, with its two streams writing into strings instead
// of a console, so that the exit code and both outputs can be compared.
CommandAnswer copyToServer(const QStringList& arguments) {
    CommandAnswer answer;
    QTextStream out(&answer.out);
    QTextStream err(&answer.err);
    app::Terminal terminal{out, err};
    answer.exitCode = app::copyRegisterToServerCommand(arguments, terminal);
    return answer;
}

}  // namespace

// These tests need a server and are skipped without one. They change the server's tables, locks
// and connections directly, and so reach failures that the screens alone could not bring about.
class ServerTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // Fills in the login dialog that is already open and does not make one. A failed QVERIFY
    // leaves only this helper, so the calling test runs on and has to check the outcome itself.
    void login(const QString& password) {
        QWidget* dialog = screen(QStringLiteral("frmdl"));
        QVERIFY(dialog != nullptr);
        QVERIFY(type(dialog, QStringLiteral("Text1"), QStringLiteral("admin")));
        QVERIFY(type(dialog, QStringLiteral("Text2"), password));
        QVERIFY(click(dialog, QStringLiteral("Commok")));
    }

    // Takes the present settings, lets the caller change what it needs and stores the whole again,
    // so the other values stay as they are. Call it before opening the connection that is to use
    // the new values.
    void pointAtServer(const std::function<void(store::RegisterSettings&)>& change) {
        store::RegisterSettings settings = store::registerSettings();
        change(settings);
        store::setRegisterSettings(settings);
    }

  private Q_SLOTS:
    void init() {
        if (!RegisterFixture::onServer()) {
            // A skip at this point leaves fixture null, and resetting a null pointer in cleanup()
            // does nothing.
            QSKIP("runs in the suite's PostgreSQL pass (scripts/test)");
        }
        fixture = std::make_unique<RegisterFixture>();
    }
    void cleanup() { fixture.reset(); }

    void databasesThatAreNotRegistersAreLeftAlone_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        // One case has a table too many, the other a column too few. The expected reason names the
        // foreign table, so the operator can see what made the database unacceptable.
        QTest::newRow("another table beside the five") << "CREATE TABLE 记事 (内容 text)"
                                                       << "有不属于本系统的表（记事）";
        QTest::newRow("a column missing") << "ALTER TABLE 人口表 DROP COLUMN 职业"
                                          << "缺少本系统户籍数据库的表或列";
    }

    void databasesThatAreNotRegistersAreLeftAlone() {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        {
            // The inner block closes this connection before the launch, so the program meets the
            // changed database without the test still being connected through it.
            store::Connection db = store::OpenDatabase();
            db.run(change);
        }
        // Taken after the change, so the comparison at the end shows that the launch neither
        // removed the foreign table nor added the missing column.
        const QStringList before = tablesAndColumns();
        // A foreign database stops the launch, and no login dialog appears. An unreachable server
        // is treated differently: there the launch goes on.
        QVERIFY(!launch());
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY2(fixture->lastMessage().text.contains(reason), qPrintable(fixture->lastMessage().text));
        QVERIFY(fixture->lastMessage().text.endsWith(QStringLiteral("程序没有改动它")));
        QCOMPARE(tablesAndColumns(), before);
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    // The unique indexes are the last guard: a second row with the same key, in any Latin case, is refused.
    void keysStayUniqueWhateverTheirLatinCase_data() {
        // Each case supplies a function that the test calls twice: with false for the first row,
        // with true for the same key in the other Latin case.
        QTest::addColumn<std::function<void(store::Connection&, bool)>>("write");
        QTest::newRow("household number")
            << std::function<void(store::Connection&, bool)>([](store::Connection& db, bool second) {
                   store::households::insert(
                       db, household(second ? QStringLiteral("ab-1") : QStringLiteral("AB-1"), QStringLiteral("王五")));
               });
        QTest::newRow("identity card number")
            << std::function<void(store::Connection&, bool)>([](store::Connection& db, bool second) {
                   // An identity number may end in X, which is where the case can differ. The
                   // household AB-1 does not exist in this case, and the first insert has to
                   // succeed all the same.
                   store::persons::insert(
                       db, person(second ? QStringLiteral("11010119800101123x") : QStringLiteral("11010119800101123X"),
                                  QStringLiteral("王五"), QStringLiteral("AB-1")));
               });
        QTest::newRow("user name") << std::function<void(store::Connection&, bool)>(
            [](store::Connection& db, bool second) {
                // Stored with a ready text in place of a real hash, as nothing but the name
                // matters to the index.
                store::users::insertWithHash(db, second ? QStringLiteral("LI") : QStringLiteral("li"),
                                             QStringLiteral("hash"));
            });
    }

    void keysStayUniqueWhateverTheirLatinCase() {
        QFETCH(std::function<void(store::Connection&, bool)>, write);
        store::Connection db = store::OpenDatabase();
        // The first write stands outside the try block. If it failed, the exception must not be
        // taken for the expected conflict.
        write(db, false);
        const QByteArray before = fixture->registerBytes();
        try {
            write(db, true);
            QFAIL("a second row with the same key was written");
        } catch (const store::ConflictError& error) {
            // The kind of error is not enough: it must also report a duplicate key. The register
            // is then compared with its state after the first write, so the refused row has left
            // no trace.
            QVERIFY(error.duplicateKey());
        }
        QCOMPARE(fixture->registerBytes(), before);
    }

    // Chinese text compares exactly: names differing in one character are two names.
    void chineseTextComparesExactly() {
        fixture->seedUser(QStringLiteral("张三"), QStringLiteral("pw"));
        store::Connection db = store::OpenDatabase();
        QVERIFY(store::users::nameExists(db, QStringLiteral("张三")));
        // 张 and 張 are the simplified and the traditional form of one surname, but different
        // characters. The name must not be found under the other form.
        QVERIFY(!store::users::nameExists(db, QStringLiteral("張三")));
    }

    void serverAwayAtStartFailsEachLoginUntilItIsBack() {
        // A host that begins with a slash is read by the PostgreSQL client as the folder of a
        // local socket. As this folder does not exist, the connection fails quickly and without
        // any network.
        pointAtServer([](store::RegisterSettings& s) { s.host = QStringLiteral("/nonexistent/huji-socket"); });
        // The launch succeeds although the server is away: the operator gets a warning and the
        // login dialog, and can try again there.
        QVERIFY(launch());
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY2(fixture->lastMessage().text.contains(QStringLiteral("无法连接户籍数据库服务器（服务器：")),
                 qPrintable(fixture->lastMessage().text));
        login(kAdminPassword);
        QCOMPARE(fixture->messages().size(), 2);
        QVERIFY(fixture->lastMessage().text.contains(QStringLiteral("无法连接户籍数据库服务器")));
        // The failed login must leave no user in the session, and the dialog has to stay open for
        // the next attempt.
        QVERIFY(session().CurrentUser.isEmpty());
        QVERIFY(screen(QStringLiteral("frmdl")) != nullptr);

        pointAtServer([](store::RegisterSettings& s) { s.host.clear(); });
        // The same dialog is used again without a new launch, so the login has to open a new
        // connection and not hold on to the earlier failure.
        login(kAdminPassword);
        QCOMPARE(session().CurrentUser, QStringLiteral("admin"));
    }

    void statementTimeoutGivesUpAndWritesNothing() {
        // A short limit of 300 ms, set before the connections are opened, so that the wait for the
        // lock below ends soon.
        pointAtServer([](store::RegisterSettings& s) { s.statementTimeoutMs = 300; });
        store::Connection other = store::OpenDatabase();
        other.run(QStringLiteral("BEGIN"));
        // This lock keeps out every other use of the table, even reading, and lasts until its
        // transaction ends. That is why BEGIN comes first and why the connection has to stay open
        // during the operation.
        other.run(QStringLiteral("LOCK TABLE 人口表 IN ACCESS EXCLUSIVE MODE"));
        store::Connection db = store::OpenDatabase();
        try {
            // Runs on a second connection and has to write a person, so it waits for the lock held
            // by the first until the time limit ends it.
            store::operations::createHousehold(
                db, actor(), household(QStringLiteral("1-1"), QStringLiteral("张三")),
                person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")));
            QFAIL("a statement waited past the timeout");
        } catch (const store::StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("数据库服务器处理超时，操作已取消（服务器：")),
                     qPrintable(error.message()));
        }
        // The lock has to go before the rows are counted, otherwise reading 人口表 would itself have
        // to wait.
        other.run(QStringLiteral("ROLLBACK"));
        // The operation writes a household and a person, but only 人口表 was locked. An empty
        // household table shows that no half of the operation was kept.
        QVERIFY(fixture->rows(store::RegisterTable::Households).isEmpty());
        QVERIFY(fixture->rows(store::RegisterTable::Persons).isEmpty());
    }

    void connectionLostInTheMiddleOfAnOperationWritesNothing() {
        {
            store::Connection db = store::OpenDatabase();
            // The function makes the server end the very session that calls it. Bound to inserts
            // into 人口表, it cuts the connection while createHousehold is at work, a moment the test
            // could not hit from outside.
            db.run(
                QStringLiteral("CREATE FUNCTION 断开() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END$$"));
            db.run(QStringLiteral("CREATE TRIGGER 断开 BEFORE INSERT ON 人口表 FOR EACH ROW EXECUTE FUNCTION 断开()"));
        }
        try {
            // This connection will not survive the operation, so it lives in the try block alone.
            // The checks afterwards open a new one.
            store::Connection db = store::OpenDatabase();
            store::operations::createHousehold(
                db, actor(), household(QStringLiteral("1-1"), QStringLiteral("张三")),
                person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")));
            QFAIL("an operation went on without its connection");
        } catch (const store::StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("与户籍数据库服务器的连接中断了")),
                     qPrintable(error.message()));
        }
        store::Connection db = store::OpenDatabase();
        db.run(QStringLiteral("DROP TRIGGER 断开 ON 人口表"));
        // When a session ends, the server drops its unfinished transaction. Neither the household
        // nor the person may therefore be found.
        QVERIFY(!store::households::exists(db, QStringLiteral("1-1")));
        QVERIFY(fixture->rows(store::RegisterTable::Persons).isEmpty());
    }

    void registerFileIsCopiedToAnEmptyServerDatabaseWhole() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("db.mdb"));
        const store::SqliteBackend& sqlite = store::sqliteBackend();
        // The file gets an administrator's password of its own, so the check after the copying
        // shows that the users came from the file and not from the fixture.
        store::createRegister(sqlite, file, store::hashPassword(QStringLiteral("旧口令")));
        {
            store::Connection db(sqlite, file);
            store::households::insert(db, household(QStringLiteral("1-1"), QStringLiteral("张三")));
            for (int n = 0; n < 120; ++n) {
                store::persons::insert(db, person(QStringLiteral("P%1").arg(n), QStringLiteral("人%1").arg(n),
                                                  QStringLiteral("1-1"), QStringLiteral("子")));
            }
            // P7 is marked and gets a row among the moved-out persons, but stays in the persons
            // table. This way the copy has to carry both the mark and the second table.
            store::persons::markMovedOut(db, QStringLiteral("P7"));
            store::movedOutPersons::insert(db, {QStringLiteral("2026-1-1"), QStringLiteral("上海"),
                                                QStringLiteral("人7"), QStringLiteral("P7"), QStringLiteral("1-1")});
        }
        // The command accepts only an empty database, so the register that the fixture made on the
        // server has to go first.
        fixture->removeRegister();

        const CommandAnswer copied = copyToServer({file});
        QCOMPARE(copied.exitCode, 0);
        // The sum is 120 persons, 1 household, 1 moved-out person and 1 user, which makes 123
        // rows.
        QVERIFY2(copied.out.contains(QStringLiteral("已复制 123 / 123 行")), qPrintable(copied.out));
        QVERIFY(copied.out.endsWith(QStringLiteral("复制完成：共 123 行，各表的行数核对无误。\n")));
        // Server and file are compared in the form the fixture gives both, so the contents
        // themselves have to agree and not just the number of rows.
        QCOMPARE(fixture->registerBytes(), fixture->registerBytesOf(file));
        store::Connection db = store::OpenDatabase();
        QVERIFY(store::users::passwordMatches(db, QStringLiteral("admin"), QStringLiteral("旧口令")));
        // Stored as P7 and looked up as p7: the search by identity number does not depend on the
        // Latin case on the server either.
        QVERIFY(store::persons::find(db, QStringLiteral("p7"))->movedOut);

        // Once there, the register is never copied over again.
        const QByteArray before = fixture->registerBytes();
        // The second run meets the register that the first one put there. It has to end with exit
        // code 1 and leave the data as they are.
        const CommandAnswer again = copyToServer({file});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("服务器上的数据库不是空的")), qPrintable(again.err));
        QCOMPARE(fixture->registerBytes(), before);
    }

    void fileThatIsNotARegisterIsNotCopied() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("notes.mdb"));
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a register");
        notes.close();
        // The server's database is emptied first, so the refusal can come only from the file and
        // not from a register that is already there.
        fixture->removeRegister();
        const CommandAnswer refused = copyToServer({file});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("不是本系统的户籍数据库")), qPrintable(refused.err));
        // The file has to be examined before anything is created: after the refusal the server
        // still has no register.
        QVERIFY(!fixture->registerExists());
    }

    // The server's own failures become reasons an operator can act on, with the server's words beside them.
    void serverErrorsBecomeChineseReasons_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // The first two cases come with a state code. For a wrong password and a lost connection
        // the code is empty, so those can be told only by the server's text.
        QTest::newRow("timeout")
            << "57014"
            << "canceling statement due to statement timeout"
            << "数据库服务器处理超时，操作已取消（服务器：canceling statement due to statement timeout）";
        QTest::newRow("read only") << "25006"
                                   << "cannot execute INSERT in a read-only transaction"
                                   << "户籍数据库是只读的，不能保存修改（服务器：cannot execute INSERT in a read-only "
                                      "transaction）";
        QTest::newRow("wrong password") << ""
                                        << "FATAL:  password authentication failed for user \"huji\""
                                        << "数据库服务器拒绝了登录的用户名或密码（服务器：FATAL:  password "
                                           "authentication failed for user \"huji\"）";
        QTest::newRow("connection lost") << ""
                                         << "server closed the connection unexpectedly"
                                         << "与户籍数据库服务器的连接中断了，操作没有完成（服务器：server closed the "
                                            "connection unexpectedly）";
        // A failure that is not recognized keeps the server's own words, without a Chinese reason
        // but with the spaces around them removed.
        QTest::newRow("other") << "42000"
                               << " something else "
                               << "something else";
    }

    void serverErrorsBecomeChineseReasons() {
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // The error is put together by hand, with the server's text as the database text and the
        // state as the native code. No connection is needed, so failures that are hard to provoke
        // can be tested as well.
        QCOMPARE(store::PgBackend().reasonOf(QSqlError(QString(), text, QSqlError::StatementError, state)), reason);
    }
};

HUJI_TEST_MAIN(ServerTest)
#include "tst_server.moc"
