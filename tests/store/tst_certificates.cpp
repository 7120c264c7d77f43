// The certificates the counter issues: each serial once in its year however many workstations issue at
// the same moment, found again only with its own check code, never changed or removed once issued, and
// kept through clearings, copies and a register made before certificates were issued.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>
#include <latch>
#include <mutex>
#include <optional>
#include <thread>

#include "store/backups.h"
#include "store/certificates.h"
#include "store/certificateschema.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/registercopy.h"
#include "store/schema.h"
#include "store/serveraccounts.h"
#include "store/serverlogin.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/serverroles.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;
namespace kinds = huji::store::oplog::kinds;

namespace {

// The operator behind the clerk's connections: prepareServer() seeds this account, and
// as(Who::Clerk) logs in with the role made for it.
const QString kClerk = QStringLiteral("张三");
const QString kClerkPassword = QStringLiteral("柜台Pw1");
// Tests look for this text inside the error, so a statement that fails for another reason, such as
// a missing table, does not pass as a refusal.
const QString kRefused = QStringLiteral("已开具的证明不能修改或删除");

// The time of day is fixed at 10:30:05, so a certificate issued on 2027-03-04 must read back as
// "2027-03-04 10:30:05". The day also decides the year its serial is numbered in.
oplog::Actor at(const QDate& day, const QString& user = QStringLiteral("admin")) {
    return {user, QStringLiteral("柜台1"), QDateTime(day, QTime(10, 30, 5))};
}

// Labels out of any sorted order, and texts with what a JSON text must escape.
certificates::Request personRequest(const QString& idNumber = QStringLiteral("110101199001011234")) {
    // The subject and the 公民身份号码 field hold the same value. 备注 is given a null string, so an empty
    // field has to survive storing and finding as well.
    return {QStringLiteral("户籍证明（个人）"),
            idNumber,
            {{QStringLiteral("姓名"), QStringLiteral("王\"小\"明")},
             {QStringLiteral("性别"), QStringLiteral("男")},
             {QStringLiteral("公民身份号码"), idNumber},
             {QStringLiteral("住址"), QStringLiteral("和平里1号\n3单元\\201")},
             {QStringLiteral("备注"), QString()}},
            QStringLiteral("兹证明王小明系我辖区常住人口。\n特此证明。")};
}

// Oldest row first, so tests can count from the end: last() is the newest entry and size() - 2 the
// one before it.
QList<oplog::Row> wholeLog(Connection& db) {
    QList<oplog::Row> rows = oplog::newestFirst(db, {}, std::nullopt, 1000);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// A statement as someone with the register in hand runs it: the sqlite3 tool on the file, or the
// server's administrator.
void runAsHolder(const QString& statement) {
    // The statement goes to the tool as one argument with no shell between, so its quotes need no
    // escaping. A failing QVERIFY2 here returns from this helper only; the calling test runs on
    // with the failure recorded.
    if (!test::RegisterFixture::onServer()) {
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {registerPath(), statement});
        QVERIFY2(tool.waitForFinished(), "sqlite3 did not run");
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        return;
    }
    Connection db = test::asServerAdministrator();
    db.run(statement);
}

// A register as an earlier version left it: everything but the certificates' table (on a server, and
// its function).
void forgetCertificates() {
    // The table goes first: PostgreSQL does not drop a function that a trigger still uses, and
    // dropping the table takes its triggers along. In SQLite this one statement is enough for the
    // same reason.
    runAsHolder(QStringLiteral("DROP TABLE 证明表"));
    if (test::RegisterFixture::onServer()) {
        runAsHolder(QStringLiteral("DROP FUNCTION 证明表_不改()"));
        // IF EXISTS lets the helper serve a server with this function and one without: one test
        // calls it after prepareServer(), another on a server never prepared.
        runAsHolder(QStringLiteral("DROP FUNCTION IF EXISTS 证明表_担保()"));
    }
}

// What must stay the same when the certificates' table is added. The operator log is among them,
// so adding the table may not write a log entry either.
const QList<RegisterTable> kOtherTables = {RegisterTable::Households,      RegisterTable::Persons,
                                           RegisterTable::Users,           RegisterTable::MovedOutHouseholds,
                                           RegisterTable::MovedOutPersons, RegisterTable::OperatorLog};

// Every row of the table as stored, read past any operator's rights.
QList<QVariantList> rowsOf(RegisterTable table) {
    // The rows are read over a new connection, so a test sees what was committed and not what
    // another connection still holds open.
    Connection db = test::RegisterFixture::onServer() ? test::asServerAdministrator() : OpenDatabase();
    return tableRows(db, table);
}

// Whose connection a statement is tried on. A file has no roles, so its rows use Program alone;
// the other two are for a server.
enum class Who { Program, Clerk, ServerAdministrator };

}  // namespace

// QtTest calls init() and cleanup() around each data row as well as each plain test, so serials
// start again from 000001 in each of them. The same tests run on a file or a server; those that
// concern operator roles call prepareServer() first, or skip themselves on a file.
class CertificatesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RegisterFixture> fixture;
    // Tells cleanup() that there are roles to drop. PostgreSQL keeps roles for the whole server
    // and not within a database, so they would outlive the test's database and meet the next test.
    bool prepared = false;

    // The server prepared for roles per operator, with the clerk's account.
    void prepareServer() {
        // The clerk is seeded before the server is prepared, so the account is already in the
        // register when roles are given out.
        fixture->seedUser(kClerk, kClerkPassword);
        serveraccounts::prepare(registerLocation(), test::kAdminPassword);
        prepared = true;
    }

    // Opens a new connection on each call. The clerk's login is handed to that one connection, so
    // a clerk and the server's administrator can be connected side by side in one test.
    Connection as(Who who) {
        switch (who) {
            case Who::Clerk:
                return Connection(registerBackend(), registerLocation(), false,
                                  ServerLogin{test::accountRole(kClerk), QStringLiteral("any")});
            case Who::ServerAdministrator:
                return test::asServerAdministrator();
            case Who::Program:
                // Program leaves the switch for the return below it. With no default label, the
                // compiler can warn when a new Who is not handled here.
                break;
        }
        return OpenDatabase();
    }

  private slots:
    void init() {
        fixture = std::make_unique<test::RegisterFixture>();
        prepared = false;
    }

    void cleanup() {
        // QtTest runs cleanup() after a failed test too, so a login left set by one test does not
        // reach the next.
        setServerLogin(std::nullopt);
        // Read while the fixture still exists; reset() leaves the pointer null, and the name is
        // needed afterwards to find the roles.
        const QString database = fixture->database();
        fixture.reset();
        if (prepared) {
            // Comes after the fixture is gone, because PostgreSQL refuses to drop a role that
            // still owns objects or holds rights in a database.
            test::dropRolesOf(database);
        }
    }

    // The serial and code exist only once the test has issued a certificate, and this table is
    // filled before that. The rows therefore carry placeholders, which the test replaces with the
    // real values.
    void issuedCertificateIsFoundOnlyWithItsCode_data() {
        QTest::addColumn<QString>("serial");  // <serial>: the one issued
        QTest::addColumn<QString>("code");    // <code>: its own, <lower>: in small letters
        QTest::addColumn<bool>("found");
        QTest::newRow("its serial and code") << "<serial>"
                                             << "<code>" << true;
        QTest::newRow("the code in small letters") << "<serial>"
                                                   << "<lower>" << true;
        QTest::newRow("blanks around both") << " <serial> "
                                            << " <code>\t" << true;
        QTest::newRow("one letter of the code wrong") << "<serial>"
                                                      << "<wrong>" << false;
        QTest::newRow("the code cut short") << "<serial>"
                                            << "<short>" << false;
        QTest::newRow("no code") << "<serial>"
                                 << "" << false;
        // The test issues one certificate, so 2027-000002 is the next number, not yet given. A
        // valid code of another certificate must not open it.
        QTest::newRow("a serial not issued") << "2027-000002"
                                             << "<code>" << false;
        QTest::newRow("the number of another year") << "2026-000001"
                                                    << "<code>" << false;
        QTest::newRow("no serial") << ""
                                   << "<code>" << false;
    }

    void issuedCertificateIsFoundOnlyWithItsCode() {
        QFETCH(QString, serial);
        QFETCH(QString, code);
        QFETCH(bool, found);
        Connection db = OpenDatabase();
        const certificates::Request request = personRequest();
        const certificates::Issued issued = certificates::issue(db, at(QDate(2027, 3, 4)), request);
        QCOMPARE(issued.serial, QStringLiteral("2027-000001"));
        QVERIFY2(QRegularExpression(QStringLiteral("^[2-9A-HJ-NP-Z]{8}$")).match(issued.checkCode).hasMatch(),
                 qPrintable(issued.checkCode));
        QString wrong = issued.checkCode;
        // Changes the fourth character to A, or to B where it already is A, so the result differs
        // from the real code whatever was drawn and still uses permitted characters: KKKKKKKK
        // becomes KKKAKKKK, and KKKAKKKK becomes KKKBKKKK.
        wrong[3] = wrong[3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        // Only the placeholder is replaced, so the blanks in " <serial> " stay and find() has to
        // cope with them. Rows with a literal serial pass through unchanged.
        serial.replace(QStringLiteral("<serial>"), issued.serial);
        code.replace(QStringLiteral("<code>"), issued.checkCode)
            .replace(QStringLiteral("<lower>"), issued.checkCode.toLower())
            .replace(QStringLiteral("<wrong>"), wrong)
            .replace(QStringLiteral("<short>"), issued.checkCode.left(7));
        const std::optional<certificates::Issued> back = certificates::find(db, serial, code);
        QCOMPARE(back.has_value(), found);
        // An empty optional must not be dereferenced, so the rows that expect nothing end here.
        if (!found) {
            return;
        }
        QCOMPARE(back->serial, issued.serial);
        QCOMPARE(back->checkCode, issued.checkCode);
        QCOMPARE(back->kind, request.kind);
        QCOMPARE(back->subject, request.subject);
        // The comparison covers the order of the fields too: the labels must come back as they
        // were given, not sorted.
        QCOMPARE(back->fields, request.fields);
        QCOMPARE(back->text, request.text);
        QCOMPARE(back->issuedAt, QStringLiteral("2027-03-04 10:30:05"));
        QCOMPARE(back->issuedBy, QStringLiteral("admin"));
        QCOMPARE(issued.fields, request.fields);
    }

    // The year of the issue decides the serial's year; each year's numbers begin at 1.
    void serialsRunWithinTheirYear() {
        Connection db = OpenDatabase();
        // The days are out of order on purpose. 30 June 2027 is issued after 31 December and after
        // 2028 has begun, and still gets 2027-000003: numbers follow the order of issue within a
        // year, not the date.
        const QList<std::pair<QDate, QString>> issues = {
            {QDate(2027, 1, 1), QStringLiteral("2027-000001")}, {QDate(2027, 12, 31), QStringLiteral("2027-000002")},
            {QDate(2028, 1, 1), QStringLiteral("2028-000001")}, {QDate(2027, 6, 30), QStringLiteral("2027-000003")},
            {QDate(2028, 1, 2), QStringLiteral("2028-000002")},
        };
        for (const auto& [day, serial] : issues) {
            QCOMPARE(certificates::issue(db, at(day), personRequest()).serial, serial);
        }
    }

    // Four counters issue 25 certificates each at the same moment, each on a connection of its own.
    void countersIssuingAtOnceNeverShareASerial() {
        constexpr int kCounters = 4;
        constexpr int kEach = 25;
        // Each thread opens its connection first and then waits here for the other three, so the
        // issues really overlap and are not spread out by the time a connection takes.
        std::latch ready(kCounters);
        std::mutex guard;
        QStringList serials;
        QStringList failures;
        std::vector<std::thread> counters;
        for (int c = 0; c < kCounters; ++c) {
            // The loop's counter is captured by value, since it moves on while the thread runs.
            // Errors are caught inside, because an exception leaving a thread's function ends the
            // whole program.
            counters.emplace_back([&, c] {
                try {
                    Connection db = OpenDatabase();
                    ready.arrive_and_wait();
                    for (int n = 0; n < kEach; ++n) {
                        const QString id = QStringLiteral("C%1-%2").arg(c).arg(n);
                        const QString serial = certificates::issue(db, at(QDate(2027, 5, 6)), personRequest(id)).serial;
                        // Taken only after issue() has returned. Held around the call, the lock
                        // would make the counters take turns, and the test would no longer show
                        // that the store keeps the serials apart.
                        const std::lock_guard lock(guard);
                        serials << serial;
                    }
                } catch (const StoreError& error) {
                    const std::lock_guard lock(guard);
                    failures << error.message();
                }
            });
        }
        // After the joins no other thread touches the two lists, so they are read below without
        // the lock.
        for (std::thread& counter : counters) {
            counter.join();
        }
        // Checked before the serials, so a counter that failed is reported with its own message
        // and not just as a shorter list.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // The 100 serials must be exactly 2027-000001 to 2027-000100, which rules out gaps as well
        // as duplicates. The padding to six digits makes sorting as text the same as sorting by
        // number.
        QStringList expected;
        for (int n = 1; n <= kCounters * kEach; ++n) {
            expected << QStringLiteral("2027-%1").arg(n, 6, 10, QLatin1Char('0'));
        }
        serials.sort();
        QCOMPARE(serials, expected);
        Connection db = OpenDatabase();
        // Issues also write to the operator log, so its chain must have held while four
        // connections were adding to it.
        QCOMPARE(oplog::verify(db).outcome, oplog::Verdict::Outcome::Intact);
    }

    void withdrawalIsRecordedOnce() {
        Connection db = OpenDatabase();
        const certificates::Issued issued = certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
        QVERIFY(!certificates::withdrawalOf(db, issued.serial).has_value());
        const QString reason = QStringLiteral("打印时姓名有误");
        QVERIFY(certificates::withdraw(db, at(QDate(2027, 3, 5)), issued.serial, reason));
        const std::optional<certificates::Withdrawal> withdrawal = certificates::withdrawalOf(db, issued.serial);
        QVERIFY(withdrawal.has_value());
        QCOMPARE(withdrawal->serial, issued.serial);
        QCOMPARE(withdrawal->reason, reason);
        QCOMPARE(withdrawal->withdrawnBy, QStringLiteral("admin"));
        QCOMPARE(withdrawal->withdrawnAt, QStringLiteral("2027-03-05 10:30:05"));
        // Taken after the one valid withdrawal. The two attempts below, on a serial already
        // withdrawn and on one never issued, return false without an exception and must leave
        // these rows as they are.
        const QList<QVariantList> rows = rowsOf(RegisterTable::Certificates);
        QVERIFY(!certificates::withdraw(db, at(QDate(2027, 3, 6)), issued.serial, QStringLiteral("再撤一次")));
        QVERIFY(!certificates::withdraw(db, at(QDate(2027, 3, 6)), QStringLiteral("2027-000009"), reason));
        QCOMPARE(rowsOf(RegisterTable::Certificates), rows);
        QCOMPARE(certificates::withdrawalOf(db, issued.serial)->reason, reason);
        // The certificate itself still reads as issued: whoever checks it is told of the withdrawal.
        QCOMPARE(certificates::find(db, issued.serial, issued.checkCode)->text, issued.text);
        // A withdrawn serial is not given again.
        QCOMPARE(certificates::issue(db, at(QDate(2027, 3, 6)), personRequest()).serial, QStringLiteral("2027-000002"));
    }

    void issueAndWithdrawalAreLoggedInTheChain() {
        Connection db = OpenDatabase();
        const certificates::Request request = personRequest();
        const certificates::Issued issued = certificates::issue(db, at(QDate(2027, 3, 4)), request);
        const QString reason = QStringLiteral("申请人要求更正");
        QVERIFY(certificates::withdraw(db, at(QDate(2027, 3, 4)), issued.serial, reason));
        // The repeated withdrawal must leave no log entry. If it did, the last two rows read below
        // would no longer be the issue and the withdrawal.
        QVERIFY(!certificates::withdraw(db, at(QDate(2027, 3, 4)), issued.serial, reason));
        const QList<oplog::Row> log = wholeLog(db);
        QVERIFY(log.size() >= 2);
        const oplog::Row issuing = log.at(log.size() - 2);
        QCOMPARE(issuing.kind, kinds::kIssueCertificate);
        QCOMPARE(issuing.record, issued.serial);
        QCOMPARE(issuing.related, request.subject);
        QVERIFY2(issuing.details.startsWith(request.kind), qPrintable(issuing.details));
        // The log shows the field as label and value with its quotation marks as typed, not in the
        // escaped form of a JSON text.
        QVERIFY2(issuing.details.contains(QStringLiteral("姓名：王\"小\"明")), qPrintable(issuing.details));
        QVERIFY2(!issuing.details.contains(issued.checkCode), "the check code is not for the log's readers");
        const oplog::Row withdrawing = log.last();
        QCOMPARE(withdrawing.kind, kinds::kWithdrawCertificate);
        QCOMPARE(withdrawing.record, issued.serial);
        QCOMPARE(withdrawing.details, reason);
        QCOMPARE(oplog::verify(db).outcome, oplog::Verdict::Outcome::Intact);
    }

    void issuedRowsAreNeverChanged_data() {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("refusal");  // what the refusal says; empty: the role has no right to it
        // The two WHERE clauses aim at issued rows and withdrawn rows separately, so a guard that
        // protects only one kind is found out.
        const QStringList changes = {
            QStringLiteral("UPDATE 证明表 SET 正文 = '改过的正文'"),
            QStringLiteral("UPDATE 证明表 SET 校验码 = 'AAAAAAAA' WHERE 操作 = '开具'"),
            QStringLiteral("DELETE FROM 证明表"),
            QStringLiteral("DELETE FROM 证明表 WHERE 操作 = '撤回'"),
        };
        if (!test::RegisterFixture::onServer()) {
            for (const QString& statement : changes) {
                QTest::addRow("%s", qPrintable(statement)) << Who::Program << statement << kRefused;
            }
            return;
        }
        // TRUNCATE is tried on a server only, as SQLite has no such statement. It needs a case of
        // its own because PostgreSQL does not fire row triggers for it.
        for (const QString& statement : changes + QStringList{QStringLiteral("TRUNCATE 证明表")}) {
            QTest::addRow("clerk: %s", qPrintable(statement)) << Who::Clerk << statement << QString();
            // The administrator's rights do not stop the statement, so the table's own guard must,
            // and its message is expected. The clerk is turned away earlier, for want of the
            // right.
            QTest::addRow("server administrator: %s", qPrintable(statement))
                << Who::ServerAdministrator << statement << kRefused;
        }
        // The clerk may add rows, but not under admin's name. Number 99 is still free in this
        // test, so a duplicate serial cannot be what causes the refusal.
        QTest::addRow("clerk: a row in another's name") << Who::Clerk
                                                        << QStringLiteral(
                                                               "INSERT INTO 证明表 (编号, 操作, 年度, 流水号, 经办人) "
                                                               "VALUES ('2027-000099', '开具', 2027, 99, 'admin')")
                                                        << QStringLiteral("证明表的经办人必须是登录的操作员");
        // Ways to take the guard away instead of getting past it. PostgreSQL leaves these to the
        // owner of the table, trigger or function, which the clerk's role must not be.
        for (const QString& statement :
             {QStringLiteral("DROP TABLE 证明表"), QStringLiteral("DROP TRIGGER 证明表_不改 ON 证明表"),
              QStringLiteral("ALTER TABLE 证明表 DISABLE TRIGGER 证明表_不改"),
              QStringLiteral("CREATE OR REPLACE FUNCTION 证明表_不改() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$BEGIN RETURN NEW; END$$")}) {
            QTest::addRow("clerk: %s", qPrintable(statement)) << Who::Clerk << statement << QString();
        }
    }

    // Issued and withdrawn rows stand as written; on a prepared server the clerk's own credentials
    // cannot change them with psql either.
    void issuedRowsAreNeverChanged() {
        QFETCH(Who, who);
        QFETCH(QString, statement);
        QFETCH(QString, refusal);
        if (test::RegisterFixture::onServer()) {
            prepareServer();
        }
        {
            Connection clerk = as(test::RegisterFixture::onServer() ? Who::Clerk : Who::Program);
            const oplog::Actor actor =
                at(QDate(2027, 3, 4), test::RegisterFixture::onServer() ? kClerk : QStringLiteral("admin"));
            // Two issues and one withdrawal, so the conditions on 操作 each match a row. A statement
            // that matched nothing would succeed without meeting the guard.
            const certificates::Issued issued = certificates::issue(clerk, actor, personRequest());
            certificates::issue(clerk, actor, personRequest());
            QVERIFY(certificates::withdraw(clerk, actor, issued.serial, QStringLiteral("错开")));
        }
        const QList<QVariantList> before = rowsOf(RegisterTable::Certificates);
        try {
            Connection db = as(who);
            db.run(statement);
            // QFAIL normally records the failure and returns without throwing, so the catch below
            // cannot mistake it for the expected refusal.
            QFAIL("the statement went through");
        } catch (const StoreError& error) {
            // Each string contains the empty one, so for rows without a refusal text a StoreError
            // of any wording will do. The comparison of rows that follows then shows that nothing
            // changed.
            QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
        }
        QCOMPARE(rowsOf(RegisterTable::Certificates), before);
        QVERIFY_THROWS_NO_EXCEPTION(verifyRegister(registerLocation()));
    }

    // On a prepared server each row names the operator who logged in, whatever the workstation sends.
    void preparedServerVouchesForTheClerk() {
        if (!test::RegisterFixture::onServer()) {
            QSKIP("the operator is the server's: run with HUJI_TEST_BACKEND=postgresql");
        }
        prepareServer();
        QVERIFY_THROWS_NO_EXCEPTION(verifyRegister(registerLocation()));
        Connection clerk = as(Who::Clerk);
        // at() names admin unless told otherwise, while the connection is the clerk's. The
        // mismatch must raise an error and, as the next line checks, leave no row behind.
        QVERIFY_THROWS_EXCEPTION(StoreError, certificates::issue(clerk, at(QDate(2027, 3, 4)), personRequest()));
        QCOMPARE(rowsOf(RegisterTable::Certificates), QList<QVariantList>());
        const certificates::Issued issued = certificates::issue(clerk, at(QDate(2027, 3, 4), kClerk), personRequest());
        QCOMPARE(issued.issuedBy, kClerk);
        // A withdrawal in another's name throws, unlike one that is merely repeated, which returns
        // false. The certificate stays open to withdrawal, so the clerk's own attempt then
        // succeeds.
        QVERIFY_THROWS_EXCEPTION(StoreError, certificates::withdraw(clerk, at(QDate(2027, 3, 4)), issued.serial,
                                                                    QStringLiteral("以别人的名义")));
        QVERIFY(!certificates::withdrawalOf(clerk, issued.serial).has_value());
        QVERIFY(certificates::withdraw(clerk, at(QDate(2027, 3, 4), kClerk), issued.serial, QStringLiteral("错开")));
        QCOMPARE(certificates::find(clerk, issued.serial, issued.checkCode)->serial, issued.serial);
        // The clerk's role must be able to read and check the log, and the refused attempts must
        // not have broken its chain.
        QCOMPARE(oplog::verify(clerk).outcome, oplog::Verdict::Outcome::Intact);
    }

    // A register made before certificates were issued passes its check and gains the table at its
    // first start, with nothing else changed.
    void olderRegisterGainsTheTableOnStart() {
        // Puts rows in the other tables, so that comparing them before and after has something to
        // compare.
        fixture->seedHousehold(test::household(QStringLiteral("1-1"), QStringLiteral("张三")),
                               {test::person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1"))});
        forgetCertificates();
        const auto otherRows = [&] {
            QList<QList<QVariantList>> rows;
            for (RegisterTable table : kOtherTables) {
                rows << rowsOf(table);
            }
            return rows;
        };
        const QList<QList<QVariantList>> before = otherRows();
        QVERIFY_THROWS_NO_EXCEPTION(verifyRegister(registerLocation()));
        // As the program's start gives an older register what it lacks.
        QVERIFY(addOperatorLog(registerLocation()));
        // The first call returns true although the register already had its operator log: the
        // certificates' table was what it lacked. The second finds nothing to add and returns
        // false, so repeated starts change nothing.
        QVERIFY(!addOperatorLog(registerLocation()));
        QCOMPARE(otherRows(), before);
        QVERIFY_THROWS_NO_EXCEPTION(verifyRegister(registerLocation()));
        Connection db = OpenDatabase();
        const certificates::Issued issued = certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
        QCOMPARE(issued.serial, QStringLiteral("2027-000001"));
        try {
            // Shows that the table was added together with its guard; a bare table would let this
            // statement through.
            db.run(QStringLiteral("DELETE FROM 证明表"));
            QFAIL("the issued row was removed");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(kRefused), qPrintable(error.message()));
        }
        QCOMPARE(certificates::find(db, issued.serial, issued.checkCode)->serial, issued.serial);
    }

    // A server prepared before certificates were issued says so to the clerk, and gains the table,
    // guarded as a new one, when it is prepared again.
    void olderPreparedServerGainsTheTableWhenPreparedAgain() {
        if (!test::RegisterFixture::onServer()) {
            QSKIP("preparing is the server's: run with HUJI_TEST_BACKEND=postgresql");
        }
        prepareServer();
        forgetCertificates();
        QVERIFY_THROWS_NO_EXCEPTION(verifyRegister(registerLocation()));
        {
            Connection clerk = as(Who::Clerk);
            // Over the clerk's connection the call gives false and no error. The issue tried next
            // shows that the table is still missing.
            QVERIFY(!certificateschema::addWhereMissing(clerk));
            try {
                certificates::issue(clerk, at(QDate(2027, 3, 4), kClerk), personRequest());
                QFAIL("issued without a table");
            } catch (const StoreError& error) {
                // The message must name the option that prepares the server, so the clerk can pass
                // on what has to be done.
                QVERIFY2(error.message().contains(QStringLiteral("--prepare-server")), qPrintable(error.message()));
            }
        }
        // Called directly and not through prepareServer(), which would seed the clerk a second
        // time.
        serveraccounts::prepare(registerLocation(), test::kAdminPassword);
        QVERIFY_THROWS_NO_EXCEPTION(verifyRegister(registerLocation()));
        Connection clerk = as(Who::Clerk);
        const certificates::Issued issued = certificates::issue(clerk, at(QDate(2027, 3, 4), kClerk), personRequest());
        QVERIFY_THROWS_EXCEPTION(StoreError, clerk.run(QStringLiteral("UPDATE 证明表 SET 正文 = 'x'")));
        Connection administrator = as(Who::ServerAdministrator);
        // The clerk and the administrator are both tried, since rights hold back the first and
        // only the guard the second.
        QVERIFY_THROWS_EXCEPTION(StoreError, administrator.run(QStringLiteral("DELETE FROM 证明表")));
        QCOMPARE(certificates::find(clerk, issued.serial, issued.checkCode)->issuedBy, kClerk);
    }

    void clearingKeepsTheCertificates_data() {
        QTest::addColumn<bool>("everything");
        QTest::newRow("the register's data") << false;
        QTest::newRow("all data") << true;
    }

    void clearingKeepsTheCertificates() {
        QFETCH(bool, everything);
        Connection db = OpenDatabase();
        const certificates::Issued kept = certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
        QVERIFY(certificates::withdraw(db, at(QDate(2027, 3, 4)), kept.serial, QStringLiteral("错开")));
        certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
        const QList<QVariantList> before = rowsOf(RegisterTable::Certificates);
        if (everything) {
            operations::clearAll(db, test::actor(), hashPassword(test::kAdminPassword));
        } else {
            operations::clearRegister(db, test::actor());
        }
        // All three rows must be left, two issues and one withdrawal, whichever clearing was run.
        QCOMPARE(rowsOf(RegisterTable::Certificates), before);
        QCOMPARE(certificates::find(db, kept.serial, kept.checkCode)->subject, kept.subject);
        // Numbering goes on from the two issued before the clearing. Had their rows gone,
        // 2027-000001 would be given out twice.
        QCOMPARE(certificates::issue(db, at(QDate(2027, 3, 4)), personRequest()).serial, QStringLiteral("2027-000003"));
    }

    // A backup (of a file, or a server's snapshot) holds the certificates as the register does.
    void backupHoldsTheCertificates() {
        Connection db = OpenDatabase();
        const certificates::Issued issued = certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
        QVERIFY(certificates::withdraw(db, at(QDate(2027, 3, 4)), issued.serial, QStringLiteral("错开")));
        const QString path = backups::writeCopy(backups::Kind::Daily, QDateTime(QDate(2027, 3, 4), QTime(12, 0)));
        QCOMPARE(fixture->registerRowsOf(path), fixture->registerRows());
        // The copy is opened as SQLite whichever backend the register uses, since a server's
        // snapshot is written as such a file too.
        Connection copy(sqliteBackend(), path, true);
        QCOMPARE(certificates::find(copy, issued.serial, issued.checkCode)->fields, issued.fields);
        QCOMPARE(certificates::withdrawalOf(copy, issued.serial)->reason, QStringLiteral("错开"));
    }

    // A copy about to be restored is given the certificates issued and withdrawn since it was made.
    void restoredCopyKeepsWhatWasIssuedSince() {
        Connection db = OpenDatabase();
        const certificates::Issued first = certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
        const QString path = backups::writeCopy(backups::Kind::Daily, QDateTime(QDate(2027, 3, 4), QTime(12, 0)));
        // The copy knows only the first certificate, not this second one nor the withdrawal that
        // follows. Those are the rows keepIssuedRows() has to bring over.
        certificates::issue(db, at(QDate(2027, 3, 5)), personRequest());
        QVERIFY(certificates::withdraw(db, at(QDate(2027, 3, 5)), first.serial, QStringLiteral("错开")));
        Connection copy(sqliteBackend(), path);
        certificateschema::keepIssuedRows(db, copy);
        QCOMPARE(tableRows(copy, RegisterTable::Certificates), tableRows(db, RegisterTable::Certificates));
        // A second run must neither duplicate rows nor fail on those already there.
        certificateschema::keepIssuedRows(db, copy);
        QCOMPARE(tableRows(copy, RegisterTable::Certificates), tableRows(db, RegisterTable::Certificates));
        QCOMPARE(certificates::withdrawalOf(copy, first.serial)->reason, QStringLiteral("错开"));
        // Without the rows brought over, the copy would give out 2027-000002 again, a serial that
        // already belongs to another certificate.
        QCOMPARE(certificates::issue(copy, at(QDate(2027, 3, 6)), personRequest()).serial,
                 QStringLiteral("2027-000003"));
    }

    void copyToServerBringsTheCertificates_data() {
        QTest::addColumn<bool>("madeBeforeCertificates");
        QTest::newRow("a file with certificates") << false;
        // Never started by a program that issues them: nothing to bring, and the server begins at one.
        QTest::newRow("a file made before certificates") << true;
    }

    // A file's register copied to an empty server brings its certificates along.
    void copyToServerBringsTheCertificates() {
        QFETCH(bool, madeBeforeCertificates);
        if (!test::RegisterFixture::onServer()) {
            QSKIP("the copy goes to a server: run with HUJI_TEST_BACKEND=postgresql");
        }
        // A register of its own in the program's directory, made with the SQLite backend although
        // the test runs against a server.
        const QString file = QDir(fixture->programDirectory()).filePath(QStringLiteral("office.db"));
        createRegister(sqliteBackend(), file, hashPassword(test::kAdminPassword));
        // Stays empty for the file without certificates, and so also tells the checks below
        // whether there is one to look for.
        std::optional<certificates::Issued> issued;
        {
            Connection db(sqliteBackend(), file);
            if (madeBeforeCertificates) {
                // A SQLite trigger answers to one kind of statement, so the file's guard is a
                // pair: one against changes and one against removals.
                db.run(QStringLiteral("DROP TRIGGER 证明表_不改"));
                db.run(QStringLiteral("DROP TRIGGER 证明表_不删"));
                db.run(QStringLiteral("DROP TABLE 证明表"));
            } else {
                issued = certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
                certificates::issue(db, at(QDate(2027, 3, 4)), personRequest());
            }
        }
        // init() has already put a register on the server, and the copy is meant for an empty one.
        fixture->removeRegister();
        copyRegisterToServer(file, {});
        Connection db = OpenDatabase();
        if (issued) {
            QCOMPARE(fixture->registerRows(), fixture->registerRowsOf(file));
            QCOMPARE(certificates::find(db, issued->serial, issued->checkCode)->text, issued->text);
        }
        // The server carries on from what the file held: two certificates brought along make the
        // next 2027-000003, none make it 2027-000001.
        QCOMPARE(certificates::issue(db, at(QDate(2027, 3, 4)), personRequest()).serial,
                 madeBeforeCertificates ? QStringLiteral("2027-000001") : QStringLiteral("2027-000003"));
    }
};

HUJI_TEST_MAIN(CertificatesTest)
#include "tst_certificates.moc"
