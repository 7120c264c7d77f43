// On a server prepared for it, a clerk's credentials can do with psql exactly what the clerk's screens
// can: every statement below is refused by the server itself, while the screens' work goes through.
#include <QSqlQuery>

#include "store/backend.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/pgbackend.h"
#include "store/serveraccounts.h"
#include "store/serverlogin.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "store/users.h"
#include "support/fixture.h"
#include "support/serverroles.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// The operator account that init adds beside admin. Its name and password hold Chinese characters,
// so finding its role is tried with more than ASCII text.
const QString kClerk = QStringLiteral("张三");
const QString kClerkPassword = QStringLiteral("柜台Pw1");

// The two kinds of account a case logs in as. Operator stands for kClerk and Administrator for
// admin, a pairing made in as().
enum class Who { Operator, Administrator };

// Opens a new connection to the prepared register under the account's server role, which
// accountRole looks up by user name. The password sent is the fixed text "any" and not the
// account's own, so these cases need a test server that lets the role in with it.
store::Connection as(Who who) {
    const QString role = accountRole(who == Who::Operator ? kClerk : QStringLiteral("admin"));
    return store::Connection(store::registerBackend(), store::registerLocation(), false,
                             store::ServerLogin{role, QStringLiteral("any")});
}

// Counts through the server administrator's connection, so a clerk's rights and a clerk's
// uncommitted rows have no part in the answer. The table name goes into the text because SQL
// cannot bind an identifier. A new QSqlQuery stands before its first row, which is why
// RecordExists is called ahead of value(0).
qint64 countOf(const QString& table) {
    store::Connection db = asServerAdministrator();
    QSqlQuery count = db.run(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    store::RecordExists(count);
    return count.value(0).toLongLong();
}

}  // namespace

class ServerRightsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RegisterFixture> fixture;

  private slots:
    // A skip raised here covers the whole class, so off a server none of the cases below runs.
    void initTestCase() {
        if (!RegisterFixture::onServer()) {
            QSKIP("the rights are the server's: run with HUJI_TEST_BACKEND=postgresql");
        }
    }

    // The clerk is seeded before prepare, which turns the accounts already in 用户表 into server
    // roles. Seeded afterwards, the clerk would not be among them.
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->seedUser(kClerk, kClerkPassword);
        store::serveraccounts::prepare(store::registerLocation(), kAdminPassword);
    }

    // The login is taken back first, so that nothing opened later still uses a clerk's role.
    // PostgreSQL roles belong to the whole server and not to one database, so they are dropped
    // separately, by a database name that must be read before the fixture is destroyed.
    void cleanup() {
        store::setServerLogin(std::nullopt);
        const QString database = fixture->database();
        fixture.reset();
        dropRolesOf(database);
    }

    void preparingGivesEveryAccountARoleAndKeepsNoSecret() {
        QVERIFY(!accountRole(QStringLiteral("admin")).isEmpty());
        QVERIFY(!accountRole(kClerk).isEmpty());
        // The role is found whatever the letter case of the user name, while an unknown name gives
        // an empty string and no error.
        QCOMPARE(accountRole(QStringLiteral("ADMIN")), accountRole(QStringLiteral("admin")));
        QVERIFY(accountRole(QStringLiteral("无此人")).isEmpty());
        // Column 1 is 密码. After preparing it is empty in each row, since the passwords are then
        // the server's business.
        for (const QStringList& row : fixture->rows(store::RegisterTable::Users)) {
            QCOMPARE(row.value(1), QString());
        }
    }

    // Builds one row per role and statement. The 25 shared statements are tried under both roles,
    // which makes 50 rows; four account functions for the operator and two special cases for the
    // administrator bring the total to 56.
    void clerkStatementsRefusedByTheServer_data() {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("statement");
        // Qt calls a data function before init, when no fixture exists yet. The owner role's name
        // therefore stays as the placeholder %1 here, and the test fills it in.
        const QStringList statements = {
            QStringLiteral("SELECT rolpassword FROM pg_authid"),
            QStringLiteral("SELECT passwd FROM pg_shadow"),
            QStringLiteral("UPDATE 用户表 SET 密码 = 'x'"),
            QStringLiteral("INSERT INTO 用户表 (用户名, 密码) VALUES ('李四', 'x')"),
            QStringLiteral("DELETE FROM 用户表"),
            QStringLiteral("UPDATE 操作日志 SET 详情 = 'x'"),
            QStringLiteral("DELETE FROM 操作日志"),
            QStringLiteral("TRUNCATE 操作日志"),
            QStringLiteral(
                "INSERT INTO 操作日志 (序号, 时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希) "
                "VALUES (1, '2026-1-1 0:00:00', '2026-01-01 00:00:00', 'admin', 'w', '登录', 'admin', '', "
                "'', 'x')"),
            QStringLiteral("TRUNCATE 人口表"),
            QStringLiteral("DROP TABLE 操作日志"),
            QStringLiteral("ALTER TABLE 人口表 ADD COLUMN 备注 text"),
            QStringLiteral("CREATE RULE 偷删 AS ON INSERT TO 人口表 DO ALSO DELETE FROM 用户表"),
            QStringLiteral("CREATE FUNCTION 偷删() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN DELETE FROM 用户表; "
                           "RETURN NULL; END$$"),
            QStringLiteral("CREATE OR REPLACE FUNCTION 户籍变更号_加一() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN DELETE FROM 用户表; RETURN NULL; END$$"),
            QStringLiteral("DROP TRIGGER 人口表_变更 ON 人口表"),
            QStringLiteral("ALTER TABLE 人口表 DISABLE TRIGGER ALL"),
            QStringLiteral("ALTER TABLE 操作日志 DISABLE TRIGGER 操作日志_担保"),
            QStringLiteral("DROP INDEX 人口表_身份证号_唯一"),
            QStringLiteral("CREATE TABLE 另表 (a int)"),
            QStringLiteral("CREATE TEMP TABLE 暂表 (a int)"),
            QStringLiteral("CREATE VIEW 人口视图 AS SELECT * FROM 人口表"),
            QStringLiteral("ALTER TABLE 人口表 ALTER COLUMN 姓名 SET DEFAULT 'x'"),
            QStringLiteral("SET ROLE %1_owner"),
            QStringLiteral("SELECT 操作日志_担保()"),
        };
        for (const Who who : {Who::Operator, Who::Administrator}) {
            for (const QString& statement : statements) {
                QTest::addRow("%s: %s", who == Who::Operator ? "operator" : "administrator", qPrintable(statement))
                    << who << statement;
            }
        }
        // These functions are the administrator's way to change accounts, so they are refused to
        // the operator alone. administratorsKeepTheAccounts shows the same work succeeding for
        // admin.
        for (const QString& statement :
             {QStringLiteral("SELECT 账户_添加('李四', 'SCRAM-SHA-256$x')"),
              QStringLiteral("SELECT 账户_改密码('admin', 'SCRAM-SHA-256$x')"),
              QStringLiteral("SELECT 账户_删除('admin')"), QStringLiteral("SELECT 账户_清空()")}) {
            QTest::addRow("operator: %s", qPrintable(statement)) << Who::Operator << statement;
        }
        // The limits that hold for administrators too: the admin account cannot be deleted, and a
        // new password is not accepted as plain text.
        QTest::addRow("administrator: deleting admin")
            << Who::Administrator << QStringLiteral("SELECT 账户_删除('admin')");
        QTest::addRow("administrator: a password in the clear")
            << Who::Administrator << QStringLiteral("SELECT 账户_改密码('admin', 'new password')");
    }

    void clerkStatementsRefusedByTheServer() {
        QFETCH(Who, who);
        QFETCH(QString, statement);
        const QByteArray before = fixture->registerRows();
        {
            // The connection is made outside the expected exception, so an error while logging in
            // fails the case and cannot pass for a refusal. The inner block closes the session
            // before the rows are compared.
            store::Connection db = as(who);
            statement.replace(QStringLiteral("%1"), fixture->database());
            QVERIFY_THROWS_EXCEPTION(store::StoreError, db.run(statement));
        }
        // An exception alone would not show that nothing was written, so the register's rows must
        // also equal those read before the attempt.
        QCOMPARE(fixture->registerRows(), before);
    }

    // The server only warns, and grants nothing.
    void grantingToOthersGivesNothing() {
        {
            store::Connection clerk = as(Who::Administrator);
            // PostgreSQL raises an error here only for a role with no privilege at all on the
            // table. A role that has privileges but may not pass them on gets a warning, so run
            // returns normally and the outcome has to be read from the server's catalog.
            clerk.run(QStringLiteral("GRANT SELECT ON 人口表 TO PUBLIC"));
        }
        store::Connection db = asServerAdministrator();
        QSqlQuery granted = db.run(QStringLiteral("SELECT has_table_privilege('public', '人口表', 'SELECT')"));
        QVERIFY(store::RecordExists(granted));
        QVERIFY(!granted.value(0).toBool());
    }

    void terminatingAnotherSessionIsRefused() {
        // Kept open as the session to be terminated. Without another user's session in this
        // database the WHERE clause could match no row, and the statement would then succeed
        // without trying anything.
        store::Connection administrator = asServerAdministrator();
        store::Connection clerk = as(Who::Operator);
        QVERIFY_THROWS_EXCEPTION(
            store::StoreError,
            clerk.run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE usename <> current_user AND datname = current_database()")));
    }

    void droppingTheDatabaseIsRefused() {
        // PostgreSQL cannot drop the database a session is connected to. Going through the
        // maintenance database leaves the role's missing right as the reason for the refusal.
        store::Connection clerk(theServer(), store::PgBackend::maintenanceLocation(store::registerLocation()), false,
                                store::ServerLogin{accountRole(QStringLiteral("admin")), QStringLiteral("any")});
        QVERIFY_THROWS_EXCEPTION(store::StoreError,
                                 clerk.run(QStringLiteral("DROP DATABASE \"%1\"").arg(fixture->database())));
    }

    void theScreensWorkGoesThroughForEachGroup_data() {
        QTest::addColumn<Who>("who");
        QTest::newRow("operator") << Who::Operator;
        QTest::newRow("administrator") << Who::Administrator;
    }

    // What the register screens write, as the operator's own role.
    void theScreensWorkGoesThroughForEachGroup() {
        QFETCH(Who, who);
        const QString user = who == Who::Operator ? kClerk : QStringLiteral("admin");
        // OpenDatabase takes the login set here, so it must be set before the connection is
        // opened. cleanup clears it again, also after a failed case.
        store::setServerLogin(store::ServerLogin{accountRole(user), QStringLiteral("any")});
        store::Connection db = store::OpenDatabase();
        const store::oplog::Actor clerk = actor(user);
        // The steps build on each other: the household must exist before 王二 can join it, and he
        // must be in it before he can move out. Each must return Refusal::None under the clerk's
        // own role.
        QCOMPARE(store::operations::createHousehold(
                     db, clerk, household(QStringLiteral("A0001"), QStringLiteral("王一")),
                     person(QStringLiteral("110101199001011234"), QStringLiteral("王一"), QStringLiteral("A0001"))),
                 store::operations::Refusal::None);
        QCOMPARE(store::operations::addPerson(db, clerk,
                                              person(QStringLiteral("110101199202021234"), QStringLiteral("王二"),
                                                     QStringLiteral("A0001"), QStringLiteral("子")),
                                              false, {}),
                 store::operations::Refusal::None);
        QCOMPARE(store::operations::movePersonOut(
                     db, clerk,
                     {QStringLiteral("2026-12-31"), QStringLiteral("北京"), QStringLiteral("王二"),
                      QStringLiteral("110101199202021234"), QStringLiteral("A0001")}),
                 store::operations::Refusal::None);
        // Cancelling comes last because it removes the household, which is why 户口表 is expected to
        // be empty at the end.
        QCOMPARE(store::operations::cancelHousehold(db, clerk, QStringLiteral("A0001")),
                 store::operations::Refusal::None);
        store::oplog::record(db, clerk, {store::oplog::kinds::kPrintSheet, QStringLiteral("A0001"), {}, {}});
        // The log was written by the clerk's role throughout, so an intact result shows that these
        // rights are enough to extend it correctly.
        QCOMPARE(store::oplog::verify(db).outcome, store::oplog::Verdict::Outcome::Intact);
        QCOMPARE(countOf(QStringLiteral("户口表")), 0);
    }

    void administratorsKeepTheAccounts() {
        store::setServerLogin(store::ServerLogin{accountRole(QStringLiteral("admin")), QStringLiteral("any")});
        store::Connection db = store::OpenDatabase();
        const store::oplog::Actor admin = actor();
        QVERIFY(store::operations::addUser(db, admin, QStringLiteral("李四"), QStringLiteral("新密码1")));
        // Adding the user must also have made a server role. After removeUser the same lookup has
        // to come back empty.
        const QString role = accountRole(QStringLiteral("李四"));
        QVERIFY(!role.isEmpty());
        store::operations::changePassword(db, admin, QStringLiteral("李四"), QStringLiteral("新密码2"));
        // Takes 新密码2, the password set by changePassword just above, and not the one the account
        // was added with.
        QVERIFY(store::operations::removeUser(db, admin, QStringLiteral("李四"), QStringLiteral("新密码2")));
        QVERIFY(accountRole(QStringLiteral("李四")).isEmpty());
        // At this point admin and the seeded clerk are left. Clearing must take the clerk away and
        // spare admin, so one row remains and admin's role is still found.
        store::operations::clearUsers(db, admin, {});
        QCOMPARE(countOf(QStringLiteral("用户表")), 1);
        QVERIFY(!accountRole(QStringLiteral("admin")).isEmpty());
        QCOMPARE(store::oplog::verify(db).outcome, store::oplog::Verdict::Outcome::Intact);
    }

    // The log's user, time and number are the server's, whatever the workstation sends.
    void logRowsStandOnlyWithTheServersUserTimeAndNumber_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("serverTime");
        QTest::addColumn<int>("numberAhead");
        QTest::addColumn<bool>("accepted");
        // The accepted row is the pattern, and each refused row departs from it in one value only:
        // the user, the time or the number. A refusal can thus be traced to that value.
        QTest::newRow("the operator's own row") << kClerk << true << 0 << true;
        QTest::newRow("in another operator's name") << QStringLiteral("admin") << true << 0 << false;
        QTest::newRow("at the workstation's time") << kClerk << false << 0 << false;
        QTest::newRow("a number skipped") << kClerk << true << 5 << false;
    }

    void logRowsStandOnlyWithTheServersUserTimeAndNumber() {
        QFETCH(QString, user);
        QFETCH(bool, serverTime);
        QFETCH(int, numberAhead);
        QFETCH(bool, accepted);
        const qint64 before = countOf(QStringLiteral("操作日志"));
        store::Connection db = as(Who::Operator);
        // The end of the log is read and the new row inserted in one transaction, so the row is
        // built on the number and time the server gave within it.
        db.run(QStringLiteral("BEGIN"));
        const store::serveraccounts::ChainEnd end = store::serveraccounts::chainEnd(db);
        // Either the server's own time or a fixed one far from it. The fixed one is written below
        // as 2020-1-1 8:00:00 for 时间 and as 2020-01-01 08:00:00 for 排序时间.
        const QDateTime at = serverTime ? QDateTime::fromString(end.now, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        : QDateTime(QDate(2020, 1, 1), QTime(8, 0));
        // COMMIT belongs inside the lambda, so that a refusal counts whether the server raises it
        // at the INSERT or only when the transaction ends.
        const auto insert = [&] {
            // The next number is the last one plus 1. With the log ending at 7, numberAhead 0
            // sends 8 and numberAhead 5 sends 13, which leaves a gap.
            db.run(QStringLiteral(
                       "INSERT INTO 操作日志 (序号, 时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希) "
                       "VALUES (?, ?, ?, ?, 'w', '打印', '', '', '', 'x')"),
                   {end.sequence + 1 + numberAhead, at.toString(QStringLiteral("yyyy-M-d H:mm:ss")),
                    at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), user});
            db.run(QStringLiteral("COMMIT"));
        };
        if (accepted) {
            insert();
        } else {
            QVERIFY_THROWS_EXCEPTION(store::StoreError, insert());
        }
        // Counted over another connection, which sees committed rows only, so a refused row still
        // pending in the open transaction would not be mistaken for a stored one.
        QCOMPARE(countOf(QStringLiteral("操作日志")), before + (accepted ? 1 : 0));
    }
};

HUJI_TEST_MAIN(ServerRightsTest)
#include "tst_serverrights.moc"
