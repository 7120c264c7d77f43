/*
 * Checks the register's store layer against a real database: which tables and formats a new
 * register has, how look-ups and changes match rows, whether failed operations roll back, how
 * table models page, and how engine errors are worded. Every case starts with a fixture of its
 * own; a typical one seeds rows through it, opens a Connection, calls store functions on that
 * connection and compares the outcome. Where nothing may change, the register's bytes are taken
 * before and after. Injected faults force failures in the middle of an operation, and a recording
 * backend shows which engine words the statements ask for. The suite serves SQLite and a server;
 * cases tied to the SQLite file skip themselves on the server.
 */
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

#include "store/changestamp.h"
#include "store/connection.h"
#include "store/dataenvironment.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/movedout.h"
#include "store/operations.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/pgbackend.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"
#include "store/users.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;
namespace faults = huji::test::faults;

namespace {

// SQLite under another name for its row key, noting which of its own words the statements asked for.
class RecordingBackend : public SqliteBackend {
  public:
    // The word is noted first and the base class's answer is passed on unchanged, so a connection
    // on this backend is set up as on plain SQLite. The test expects this word to be there as soon
    // as its connection has been constructed.
    QStringList sessionStatements() const override {
        asked_.insert(QStringLiteral("session"));
        return SqliteBackend::sessionStatements();
    }
    QString beginWriteStatement() const override {
        asked_.insert(QStringLiteral("begin"));
        return SqliteBackend::beginWriteStatement();
    }
    // SQLite accepts _rowid_ as an alias of its row key, so a statement that takes the name from
    // here still runs and finds the same rows.
    QString rowKey() const override {
        asked_.insert(QStringLiteral("rowKey"));
        return QStringLiteral("_rowid_");
    }
    QSet<QString> asked() const { return asked_; }
    // Const like the overrides, so that a test holding a const backend can drop what opening the
    // connection asked for and then see only what the call under test asks for.
    void forget() const { asked_.clear(); }

  private:
    // Mutable because the overridden methods are const yet must take notes. It is a set, so a word
    // asked for several times is kept once, and neither order nor number of requests is recorded.
    mutable QSet<QString> asked_;
};

}  // namespace

// Qt Test runs the private slots as cases, apart from init and cleanup. A slot ending in _data
// fills a table, and the slot of the same name without that ending runs once for each row of it;
// QFETCH there must name a column and its type just as addColumn declared them.
class StoreTest : public QObject {
    Q_OBJECT

  private:
    // Lives for one case, or for one data row of a case. A test's own Connection is a local
    // variable and is therefore closed before cleanup drops the fixture.
    std::unique_ptr<test::RegisterFixture> fixture;

  private Q_SLOTS:
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    // Qt Test calls this after a failed or skipped case too, so an early return from a test does
    // not carry its fixture into the next one.
    void cleanup() { fixture.reset(); }

    // Reads the column names back from the database by the backend's own statement, with the
    // table's name bound as a value, so one loop serves both engines. Names must match in order as
    // well as in number, because whole lists are compared.
    void newRegisterHasFiveTablesInOrderAndOneHashedAdmin() {
        Connection db = OpenDatabase();
        for (RegisterTable table : {RegisterTable::Households, RegisterTable::Persons, RegisterTable::Users,
                                    RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons}) {
            QSqlQuery info = db.run(db.backend().columnNamesStatement(), {tableName(table)});
            QStringList columns;
            while (info.next()) {
                columns << info.value(0).toString();
            }
            // The server's tables end in their row key, a column of its own.
            QCOMPARE(columns,
                     tableColumns(table) + (test::RegisterFixture::onServer() ? QStringList{"行号"} : QStringList{}));
        }
        const auto users = fixture->rows(RegisterTable::Users);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0][0], QStringLiteral("admin"));
        // The stored text must not be the password itself, and the prefix marks an encoded
        // Argon2id hash. Neither shows that the hash belongs to the password, so passwordMatches
        // has to confirm it as a third step.
        QVERIFY(users[0][1] != test::kAdminPassword);
        QVERIFY(users[0][1].startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(users::passwordMatches(db, QStringLiteral("admin"), test::kAdminPassword));
    }

    void journalIsARollbackJournal() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("the rollback journal is the SQLite file's");
        }
        Connection db = OpenDatabase();
        // In delete mode SQLite removes the journal when a transaction ends, so a committed
        // register is complete in its single file. In WAL mode committed changes could still lie
        // in a second file beside it.
        QSqlQuery mode = db.run(QStringLiteral("PRAGMA journal_mode"));
        // RecordExists also places the query on its first row, which is why the value can be read
        // next without a call to next().
        QVERIFY(RecordExists(mode));
        QCOMPARE(mode.value(0).toString(), QStringLiteral("delete"));
    }

    // Each look-up asks in the other case from the one stored: ab-1 as AB-1, the number ending in
    // X with x, admin as ADMIN and Admin. The password is given exactly, since only the account's
    // name may vary in case.
    void namesAndNumbersIgnoreLatinCase() {
        fixture->seedHousehold(
            test::household(QStringLiteral("ab-1"), QStringLiteral("王五")),
            {test::person(QStringLiteral("11010119800101123X"), QStringLiteral("王五"), QStringLiteral("ab-1"))});
        Connection db = OpenDatabase();
        QVERIFY(users::nameExists(db, QStringLiteral("ADMIN")));
        QVERIFY(users::passwordMatches(db, QStringLiteral("Admin"), test::kAdminPassword));
        QVERIFY(persons::idExists(db, QStringLiteral("11010119800101123x")));
        QVERIFY(households::exists(db, QStringLiteral("AB-1")));
    }

    void passwordsAreVerifiedExactly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << test::kAdminPassword << true;
        // This row needs an upper-case letter in kAdminPassword. Without one toLower would give
        // back the correct password, and the expected refusal would not come.
        QTest::newRow("other case") << test::kAdminPassword.toLower() << false;
        QTest::newRow("trailing blank") << test::kAdminPassword + QStringLiteral(" ") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void passwordsAreVerifiedExactly() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Connection db = OpenDatabase();
        QCOMPARE(users::passwordMatches(db, QStringLiteral("admin"), typed), accepted);
    }

    void quotesAndRareCharactersRoundTrip() {
        // One text holds both kinds of quotes, a backslash, a percent sign and a character that
        // takes two UTF-16 units in a QString and four bytes in UTF-8. It serves as number, name
        // and address at once, so it passes through search conditions as well as stored values; an
        // apostrophe pasted into a statement instead of bound would end the literal early.
        const QString awkward = QStringLiteral("O'Brien \"老\" \\ 100% 𠀀");
        store::HouseholdRecord h = test::household(awkward, awkward);
        h.address = awkward;
        fixture->seedHousehold(h, {test::person(awkward, awkward, awkward)});
        Connection db = OpenDatabase();
        const auto found = households::find(db, awkward);
        QVERIFY(found.has_value());
        QCOMPARE(found->address, awkward);
        QCOMPARE(found->headName, awkward);
        const auto p = persons::find(db, awkward);
        QVERIFY(p.has_value());
        QCOMPARE(p->name, awkward);
        QVERIFY(persons::nameExistsInHousehold(db, awkward, awkward));
    }

    void valuesNotGivenAreEmptyTextsAndTheFlagStartsWithoutValue() {
        store::HouseholdRecord h = test::household(QStringLiteral("1-1"), QStringLiteral("张三"));
        // Null strings, not merely empty ones: Qt's SQL drivers bind a null QString as NULL, so
        // the empty text expected below has to be put in its place before the row is written.
        h.moveInDate = QString();
        h.moveInFrom = QString();
        fixture->seedHousehold(h);
        Connection db = OpenDatabase();
        // No condition is needed, as only one household has been seeded. The expected answers are
        // 0, 1 and 1: the date is not NULL, it equals the empty text, and the flag is NULL until
        // the household moves out.
        QSqlQuery row =
            db.run(QStringLiteral("SELECT 迁入日期 IS NULL, 迁入日期 = '', 是否已迁出 IS NULL FROM 户口表"));
        QVERIFY(RecordExists(row));
        // PostgreSQL answers such comparisons with booleans and SQLite with 0 or 1; toInt reads
        // both alike.
        QCOMPARE(row.value(0).toInt(), 0);
        QCOMPARE(row.value(1).toInt(), 1);
        QCOMPARE(row.value(2).toInt(), 1);
    }

    // A record that is no longer there as it was found: the change is a failure, and whatever the
    // operation had written before it is rolled back.
    // A server reached over the network is reached only encrypted and with its certificate checked;
    // a Unix socket on this machine needs neither. The refusal comes before any byte is sent.
    void serverConnectionNeedsVerifiedEncryption_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sslmode");
        // Says whether the refusal itself is expected. No row leads to an open connection, so
        // false means that the attempt fails later and for another reason.
        QTest::addColumn<bool>("refused");
        QTest::newRow("network, no mode (libpq's prefer)") << "192.168.1.10"
                                                           << "" << true;
        QTest::newRow("network, prefer") << "192.168.1.10"
                                         << "prefer" << true;
        QTest::newRow("network, require: encrypted, not verified") << "192.168.1.10"
                                                                   << "require" << true;
        // The loopback address is still reached over TCP and counts as network here. Checking the
        // authority alone is not enough, because the certificate could have been issued to another
        // host.
        QTest::newRow("network, verify-ca: another host's certificate") << "127.0.0.1"
                                                                        << "verify-ca" << true;
        // The first entry is a socket directory and would pass alone with sslmode disable; the
        // second makes the whole list subject to the rule.
        QTest::newRow("several hosts, one of them on the network") << "/run/postgresql,192.168.1.11"
                                                                   << "disable" << true;
        QTest::newRow("network, verify-full") << "127.0.0.1"
                                              << "verify-full" << false;
        // libpq takes a host that starts with a slash as the directory of a Unix socket. The
        // directory does not exist, so the attempt passes the check and then fails at connecting.
        QTest::newRow("Unix socket, disable") << "/nonexistent/socket/dir"
                                              << "disable" << false;
    }

    void serverConnectionNeedsVerifiedEncryption() {
        QFETCH(QString, host);
        QFETCH(QString, sslmode);
        QFETCH(bool, refused);
        RegisterSettings settings;
        settings.engine = RegisterSettings::Engine::Postgresql;
        settings.host = host;
        // Rows that pass the check must still fail to connect, so the port is one where no server
        // is expected to listen.
        settings.port = QStringLiteral("1");
        settings.dbname = QStringLiteral("huji");
        settings.sslmode = sslmode;
        settings.sslrootcert = QStringLiteral("/nonexistent/office-ca.crt");
        const PgBackend backend;
        try {
            // Construction must throw for every row. QFAIL does not raise a StoreError, so the
            // handler below cannot take an opened connection for the expected failure; the two
            // kinds of failure differ only in whether the message names sslmode=verify-full.
            Connection db(backend, RegisterLocation(serverLocationOf(settings)));
            QFAIL("a server that is not there was reached");
        } catch (const StoreError& error) {
            // Not refused here, the connection fails for want of a server, with another message.
            QCOMPARE(error.message().contains(QStringLiteral("sslmode=verify-full")), refused);
        }
    }

    void changeThatFindsNoRowFails_data() {
        QTest::addColumn<QString>("change");
        // Each text is both the row's label and the key of its change in the test's table, so the
        // two lists must be spelled alike. An unknown key would give an empty std::function, and
        // calling that throws std::bad_function_call instead of a StoreError.
        for (const char* change : {"household correction", "person correction", "password", "account removal"}) {
            QTest::newRow(change) << QString::fromLatin1(change);
        }
    }

    void changeThatFindsNoRowFails() {
        QFETCH(QString, change);
        fixture->seedHousehold(test::household(QStringLiteral("1-1"), QStringLiteral("张三")));
        const QHash<QString, std::function<void(Connection&)>> changes = {
            {QStringLiteral("household correction"),
             [](Connection& db) {
                 // Household 1-1 exists, but its head is 张三. The number alone would match; number
                 // and head together match no row.
                 households::updateCategoryAndAddress(db, QStringLiteral("1-1"), QStringLiteral("李四"),
                                                      QStringLiteral("农业户口"), QStringLiteral("x"));
             }},
            {QStringLiteral("person correction"),
             [](Connection& db) {
                 // Only a household record has been seeded and no person, so neither the name nor
                 // the number finds a row.
                 persons::correct(db, QStringLiteral("张三"), QStringLiteral("1-1"), QStringLiteral("none"),
                                  PersonCorrection{.name = QStringLiteral("张三"),
                                                   .idNumber = QStringLiteral("none"),
                                                   .education = {},
                                                   .maritalStatus = {},
                                                   .occupation = {},
                                                   .employer = {}});
             }},
            {QStringLiteral("password"),
             [](Connection& db) { users::updatePassword(db, QStringLiteral("nobody"), QStringLiteral("pw")); }},
            {QStringLiteral("account removal"),
             [](Connection& db) {
                 // The account is gone between the password's check and the removal.
                 if (test::RegisterFixture::onServer()) {
                     // When a BEFORE DELETE row trigger returns NULL, PostgreSQL skips that row
                     // and reports success with no rows affected. This imitates an account that
                     // vanished, without raising an error of the engine's own.
                     db.run(
                         QStringLiteral("CREATE FUNCTION gone() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RETURN NULL; END$$"));
                     db.run(QStringLiteral(
                         "CREATE TRIGGER gone BEFORE DELETE ON 用户表 FOR EACH ROW EXECUTE FUNCTION gone()"));
                 } else {
                     // RAISE(IGNORE) gives up the row's deletion without an error, the counterpart
                     // of returning NULL on the server. A TEMP trigger belongs to the connection
                     // and is not written to the register file, so the bytes compared at the end
                     // stay as they were.
                     db.run(
                         QStringLiteral("CREATE TEMP TRIGGER gone BEFORE DELETE ON 用户表 BEGIN "
                                        "SELECT RAISE(IGNORE); END"));
                 }
                 // The password is correct, so the check passes and the deletion is really tried.
                 // A wrong password would return false instead of throwing, as
                 // deletionRemovesOnlyTheVerifiedAccount shows.
                 users::removeVerified(db, QStringLiteral("admin"), test::kAdminPassword);
             }},
        };
        const QByteArray before = fixture->registerBytes();
        {
            // The connection has a block of its own and is closed before the register's bytes are
            // taken again.
            Connection db = OpenDatabase();
            try {
                changes.value(change)(db);
                QFAIL("the change was reported as done");
            } catch (const StoreError& error) {
                // The message has to say that the record to be changed was not found. Checking its
                // text keeps an unrelated StoreError, such as a failed statement, from passing as
                // the expected one.
                QVERIFY2(error.message().contains(QStringLiteral("没有找到要改动的记录")), qPrintable(error.message()));
            }
        }
        QCOMPARE(fixture->registerBytes(), before);
    }

    void failedSecondStatementLeavesNoTrace() {
        // Lets the household's row be written and makes the person's fail, so that there is
        // something to roll back. The fault is set before the snapshot, so whatever setting it
        // writes to the register is on both sides of the comparison.
        faults::failOn(QStringLiteral("人口表"), faults::Statement::Insert);
        const QByteArray before = fixture->registerBytes();
        Connection db = OpenDatabase();
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 operations::createHousehold(
                                     db, test::actor(), test::household(QStringLiteral("1-1"), QStringLiteral("张三")),
                                     test::person(QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("1-1"))));
        // Asked over the same connection, which would still see its own uncommitted row if the
        // failed operation had left its transaction open.
        QVERIFY(!households::exists(db, QStringLiteral("1-1")));
        QCOMPARE(fixture->registerBytes(), before);
    }

    // Each operation's last statement fails: whatever its earlier statements wrote is rolled back.
    void operationFailingAtItsLastStatementLeavesNoTrace_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        // The kind of statement travels through the data table as an int and is cast back to the
        // enum when the fault is set.
        QTest::addColumn<int>("statement");
        const auto row = [](const char* operation, const char* table, faults::Statement statement) {
            // Operation names are plain ASCII, while each character of the table names takes three
            // bytes in UTF-8; read as Latin-1, every one of them would become three wrong
            // characters and the fault would name no table.
            QTest::newRow(operation) << QString::fromLatin1(operation) << QString::fromUtf8(table)
                                     << static_cast<int>(statement);
        };
        // Each pair has to name the last statement its operation runs. If an operation's order
        // changes, its pair must follow: a fault on an earlier statement still throws and still
        // passes, but leaves less written work for the rollback to undo.
        row("createHousehold", "人口表", faults::Statement::Insert);
        row("movePersonOut", "人口表", faults::Statement::Update);
        row("cancelPerson", "人迁出表", faults::Statement::Delete);
        row("moveHouseholdOut", "户口表", faults::Statement::Update);
        row("cancelHousehold", "户迁出表", faults::Statement::Delete);
        row("clearUsers", "用户表", faults::Statement::Insert);
        row("clearRegister", "人迁出表", faults::Statement::Delete);
        row("clearAll", "人迁出表", faults::Statement::Delete);
    }

    void operationFailingAtItsLastStatementLeavesNoTrace() {
        QFETCH(QString, operation);
        QFETCH(QString, table);
        QFETCH(int, statement);
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("pw"));
        fixture->seedHousehold(
            test::household(QStringLiteral("1-1"), QStringLiteral("张三")),
            {test::person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")),
             test::person(QStringLiteral("B"), QStringLiteral("李四"), QStringLiteral("1-1"), QStringLiteral("妻"))});
        // Rows in both move-out tables give the cancelling and clearing operations something to
        // delete where their fault sits: cancelPerson reaches B's row in 人迁出表, cancelHousehold the
        // row of 1-1 in 户迁出表.
        fixture->seedMovedOutPerson({QStringLiteral("2026-1-1"), QStringLiteral("上海"), QStringLiteral("李四"),
                                     QStringLiteral("B"), QStringLiteral("1-1")});
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-1-1"), QStringLiteral("天津"), QStringLiteral("1-1"), QStringLiteral("张三")});
        // Moved out already, 1-1 and B are not moved out again: the move-outs take a household of their own.
        fixture->seedHousehold(
            test::household(QStringLiteral("3-3"), QStringLiteral("钱七")),
            {test::person(QStringLiteral("E"), QStringLiteral("钱七"), QStringLiteral("3-3")),
             test::person(QStringLiteral("F"), QStringLiteral("孙八"), QStringLiteral("3-3"), QStringLiteral("子"))});
        // Hashed once for the two operations that take a hash. Their lambdas capture it by
        // reference, which holds because they are called before this function returns.
        const QString hash = hashPassword(QStringLiteral("新口令"));
        // The keys must equal the operation column of the data table, since the row's text picks
        // the function to call.
        const QHash<QString, std::function<void(Connection&)>> operations = {
            {QStringLiteral("createHousehold"),
             [](Connection& db) {
                 // Number 2-2 and person C are new to the register, so nothing but the injected
                 // fault stands in the way of this operation.
                 operations::createHousehold(
                     db, test::actor(), test::household(QStringLiteral("2-2"), QStringLiteral("王五")),
                     test::person(QStringLiteral("C"), QStringLiteral("王五"), QStringLiteral("2-2")));
             }},
            {QStringLiteral("movePersonOut"),
             [](Connection& db) {
                 // F is a child in household 3-3, whose head is E. The person moved out here is
                 // therefore not the one the household depends on.
                 operations::movePersonOut(db, test::actor(),
                                           {QStringLiteral("2026-12-22"), QStringLiteral("北京"),
                                            QStringLiteral("孙八"), QStringLiteral("F"), QStringLiteral("3-3")});
             }},
            {QStringLiteral("cancelPerson"),
             [](Connection& db) { operations::cancelPerson(db, test::actor(), QStringLiteral("B")); }},
            {QStringLiteral("moveHouseholdOut"),
             [](Connection& db) {
                 operations::moveHouseholdOut(db, test::actor(),
                                              {QStringLiteral("2026-12-22"), QStringLiteral("北京"),
                                               QStringLiteral("3-3"), QStringLiteral("钱七")});
             }},
            {QStringLiteral("cancelHousehold"),
             [](Connection& db) { operations::cancelHousehold(db, test::actor(), QStringLiteral("1-1")); }},
            {QStringLiteral("clearUsers"), [&](Connection& db) { operations::clearUsers(db, test::actor(), hash); }},
            {QStringLiteral("clearRegister"), [](Connection& db) { operations::clearRegister(db, test::actor()); }},
            {QStringLiteral("clearAll"), [&](Connection& db) { operations::clearAll(db, test::actor(), hash); }},
        };
        // The fault comes after the seeding, because the seeding itself inserts into 人口表 and 用户表
        // and would run into it. It comes before the snapshot for the same reason as in the case
        // above.
        faults::failOn(table, static_cast<faults::Statement>(statement));
        const QByteArray before = fixture->registerBytes();
        {
            Connection db = OpenDatabase();
            QVERIFY_THROWS_EXCEPTION(StoreError, operations.value(operation)(db));
        }
        QCOMPARE(fixture->registerBytes(), before);
    }

    // Clearing the injected faults lifts them and leaves every other trigger of the register alone.
    void clearingFaultsKeepsOtherTriggers() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("the trigger it keeps is written in SQLite's words");
        }
        {
            Connection db = OpenDatabase();
            // A trigger that does nothing, put in by the test itself. It is the one that clearAll
            // must not take along with the faults.
            db.run(QStringLiteral("CREATE TRIGGER \"keep\" AFTER INSERT ON \"用户表\" BEGIN SELECT 1; END"));
        }
        faults::failOn(QStringLiteral("用户表"), faults::Statement::Insert);
        faults::clearAll();
        // This insert would fail if the fault on 用户表 were still in place, so it shows that
        // clearing lifted it.
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("pw"));
        Connection db = OpenDatabase();
        // Beside the triggers that keep the names' pinyin keys and guard the issued certificates.
        QSqlQuery triggers =
            db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name NOT LIKE '%拼音%' "
                                  "AND tbl_name <> '证明表'"));
        // Exactly one row is expected. None would mean that clearing removed keep as well, and a
        // second that some other trigger was left behind.
        QVERIFY(triggers.next());
        QCOMPARE(triggers.value(0).toString(), QStringLiteral("keep"));
        QVERIFY(!triggers.next());
    }

    // Each look-up and change holds to its own condition and touches no other row.
    void statementsKeepToTheirConditions() {
        // A heads 1-1 and B is the wife there, while C heads 2-2. The relation is left out for A
        // and C, and test::person then makes a head, as the isHead check on A confirms.
        fixture->seedHousehold(
            test::household(QStringLiteral("1-1"), QStringLiteral("张三")),
            {test::person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")),
             test::person(QStringLiteral("B"), QStringLiteral("李四"), QStringLiteral("1-1"), QStringLiteral("妻"))});
        fixture->seedHousehold(test::household(QStringLiteral("2-2"), QStringLiteral("王五")),
                               {test::person(QStringLiteral("C"), QStringLiteral("王五"), QStringLiteral("2-2"))});
        Connection db = OpenDatabase();
        // The two look-ups differ for B: householdOfHead answers for heads only and gives an empty
        // optional, while householdOf finds 1-1 for any member.
        QCOMPARE(persons::householdOfHead(db, QStringLiteral("A")), std::optional<QString>(QStringLiteral("1-1")));
        QVERIFY(!persons::householdOfHead(db, QStringLiteral("B")).has_value());
        QCOMPARE(persons::householdOf(db, QStringLiteral("B")), std::optional<QString>(QStringLiteral("1-1")));
        QVERIFY(persons::isHead(db, QStringLiteral("A")));
        QVERIFY(!persons::isHead(db, QStringLiteral("B")));
        QVERIFY(persons::nameExistsInHousehold(db, QStringLiteral("1-1"), QStringLiteral("李四")));
        QVERIFY(!persons::nameExistsInHousehold(db, QStringLiteral("2-2"), QStringLiteral("李四")));

        // The household's update names its head too; another head's name changes nothing.
        const QString oldAddress = households::address(db, QStringLiteral("1-1")).value();
        // 王五 is a real head, but of 2-2. An update that matched on the number or on the name alone
        // would change a row here instead of throwing.
        QVERIFY_THROWS_EXCEPTION(
            StoreError, households::updateCategoryAndAddress(db, QStringLiteral("1-1"), QStringLiteral("王五"),
                                                             QStringLiteral("农业户口"), QStringLiteral("新址")));
        QCOMPARE(households::address(db, QStringLiteral("1-1")).value(), oldAddress);
        households::updateCategoryAndAddress(db, QStringLiteral("1-1"), QStringLiteral("张三"),
                                             QStringLiteral("农业户口"), QStringLiteral("新址"));
        QCOMPARE(households::find(db, QStringLiteral("1-1"))->category, QStringLiteral("农业户口"));
        QCOMPARE(households::address(db, QStringLiteral("1-1")).value(), QStringLiteral("新址"));
        // The accepted update must also have left the other household's address alone.
        QVERIFY(households::address(db, QStringLiteral("2-2")).value() != QStringLiteral("新址"));

        // A person's correction needs the old name, the household and the old number together.
        const PersonCorrection correction{QStringLiteral("李四娘"), QStringLiteral("B2"),   QStringLiteral("本科"),
                                          QStringLiteral("已婚"),   QStringLiteral("教师"), QStringLiteral("一中")};
        // Both refused calls give B's correct number and get one other part wrong: first the
        // household, then the name. An update that went by the number alone would succeed and be
        // caught here.
        QVERIFY_THROWS_EXCEPTION(StoreError, persons::correct(db, QStringLiteral("李四"), QStringLiteral("2-2"),
                                                              QStringLiteral("B"), correction));
        QVERIFY_THROWS_EXCEPTION(StoreError, persons::correct(db, QStringLiteral("张三"), QStringLiteral("1-1"),
                                                              QStringLiteral("B"), correction));
        QVERIFY(persons::idExists(db, QStringLiteral("B")));
        persons::correct(db, QStringLiteral("李四"), QStringLiteral("1-1"), QStringLiteral("B"), correction);
        // The correction replaces the identity number too, so the record leaves B and is found
        // under B2 from here on.
        QVERIFY(!persons::idExists(db, QStringLiteral("B")));
        const auto corrected = persons::find(db, QStringLiteral("B2"));
        QVERIFY(corrected.has_value());
        QCOMPARE(corrected->name, QStringLiteral("李四娘"));
        QCOMPARE(corrected->education, QStringLiteral("本科"));
        QCOMPARE(corrected->maritalStatus, QStringLiteral("已婚"));
        QCOMPARE(corrected->occupation, QStringLiteral("教师"));
        QCOMPARE(corrected->employer, QStringLiteral("一中"));
        // The relation is no part of a PersonCorrection, so it must come through unchanged.
        QCOMPARE(corrected->relation, QStringLiteral("妻"));
        QCOMPARE(persons::find(db, QStringLiteral("A"))->name, QStringLiteral("张三"));

        // Moving one person out marks that person only.
        persons::markMovedOut(db, QStringLiteral("B2"));
        QVERIFY(persons::find(db, QStringLiteral("B2"))->movedOut);
        QVERIFY(!persons::find(db, QStringLiteral("A"))->movedOut);
        // One member's leaving does not mark the household; that takes a move-out of its own.
        QVERIFY(!households::find(db, QStringLiteral("1-1"))->movedOut);
    }

    // Rows the look-ups before writing normally prevent: several matching rows count as found.
    void lookUpOfSeveralRowsIsFoundAndReadsTheFirst() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("the server's unique indexes refuse the duplicate rows this case seeds");
        }
        store::HouseholdRecord first = test::household(QStringLiteral("3-3"), QStringLiteral("甲"));
        first.address = QStringLiteral("甲址");
        store::HouseholdRecord second = test::household(QStringLiteral("3-3"), QStringLiteral("乙"));
        second.address = QStringLiteral("乙址");
        // The order of seeding matters: the record written first is the one that the look-ups must
        // return.
        fixture->seedHousehold(first);
        fixture->seedHousehold(second);
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("one"));
        // li and LI are the same name where Latin case is ignored, so both accounts match one
        // look-up.
        fixture->seedUser(QStringLiteral("LI"), QStringLiteral("two"));
        Connection db = OpenDatabase();
        QVERIFY(households::exists(db, QStringLiteral("3-3")));
        QCOMPARE(households::address(db, QStringLiteral("3-3")).value(), QStringLiteral("甲址"));
        QCOMPARE(households::find(db, QStringLiteral("3-3"))->headName, QStringLiteral("甲"));
        // The password is tried against each account the name matches, not just the first: one
        // fits the first account, two the second, and three neither.
        QVERIFY(users::passwordMatches(db, QStringLiteral("li"), QStringLiteral("one")));
        QVERIFY(users::passwordMatches(db, QStringLiteral("li"), QStringLiteral("two")));
        QVERIFY(!users::passwordMatches(db, QStringLiteral("li"), QStringLiteral("three")));
    }

    void multiStatementOperationsWriteTheirRows() {
        fixture->seedHousehold(
            test::household(QStringLiteral("1-1"), QStringLiteral("张三")),
            {test::person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")),
             test::person(QStringLiteral("B"), QStringLiteral("李四"), QStringLiteral("1-1"), QStringLiteral("妻"))});
        Connection db = OpenDatabase();
        operations::movePersonOut(db, test::actor(),
                                  {QStringLiteral("2026-12-22"), QStringLiteral("上海"), QStringLiteral("李四"),
                                   QStringLiteral("B"), QStringLiteral("1-1")});
        // Moving a person out leaves the row in 人口表 and sets its flag; the move itself is recorded
        // in the move-out table.
        QVERIFY(persons::find(db, QStringLiteral("B"))->movedOut);
        operations::moveHouseholdOut(
            db, test::actor(),
            {QStringLiteral("2026-12-22"), QStringLiteral("天津"), QStringLiteral("1-1"), QStringLiteral("张三")});
        // Moving the household out removes its members' rows, B's included although B had left
        // before. B's own move-out row and the flagged household row stay until the household is
        // cancelled.
        QVERIFY(!persons::idExists(db, QStringLiteral("A")));
        QVERIFY(!persons::idExists(db, QStringLiteral("B")));
        QVERIFY(movedOutPersons::exists(db, QStringLiteral("B")));
        QVERIFY(households::find(db, QStringLiteral("1-1"))->movedOut);
        operations::cancelHousehold(db, test::actor(), QStringLiteral("1-1"));
        // The users table is left out of this check, because cancelling a household does not
        // concern accounts and admin is still there.
        for (RegisterTable t : {RegisterTable::Households, RegisterTable::Persons, RegisterTable::MovedOutHouseholds,
                                RegisterTable::MovedOutPersons}) {
            QVERIFY(fixture->rows(t).isEmpty());
        }
    }

    void latestMoveOutRowIsFound() {
        Connection db = OpenDatabase();
        // The same number leaves twice, and the row inserted later must answer. Here the dates
        // differ as well; the data row "latest move-out row" further down uses equal dates, so the
        // order of writing has to decide.
        movedOutPersons::insert(db, {QStringLiteral("2025-1-1"), QStringLiteral("旧地"), QStringLiteral("甲"),
                                     QStringLiteral("X1"), QStringLiteral("1-1")});
        movedOutPersons::insert(db, {QStringLiteral("2026-2-2"), QStringLiteral("新地"), QStringLiteral("甲"),
                                     QStringLiteral("X1"), QStringLiteral("2-2")});
        QCOMPARE(movedOutPersons::find(db, QStringLiteral("X1"))->destination, QStringLiteral("新地"));
    }

    void clearingKeepsOnlyAdmin() {
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("pw"));
        fixture->seedHousehold(test::household(QStringLiteral("1-1"), QStringLiteral("张三")));
        Connection db = OpenDatabase();
        // clearAll takes a finished hash, not a password. That passwordMatches accepts the plain
        // text afterwards shows that the hash was stored as given and not hashed again.
        operations::clearAll(db, test::actor(), hashPassword(QStringLiteral("新口令")));
        const auto users = fixture->rows(RegisterTable::Users);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0][0], QStringLiteral("admin"));
        QVERIFY(users::passwordMatches(db, QStringLiteral("admin"), QStringLiteral("新口令")));
        QVERIFY(fixture->rows(RegisterTable::Households).isEmpty());
    }

    void deletionRemovesOnlyTheVerifiedAccount() {
        fixture->seedUser(QStringLiteral("li"), QStringLiteral("pw"));
        Connection db = OpenDatabase();
        // A wrong password is an ordinary answer of false and not an exception, and the account
        // stays. The password is compared with its case, while the name is not: LI with the right
        // password removes li.
        QVERIFY(!users::removeVerified(db, QStringLiteral("li"), QStringLiteral("PW")));
        QVERIFY(users::nameExists(db, QStringLiteral("li")));
        QVERIFY(users::removeVerified(db, QStringLiteral("LI"), QStringLiteral("pw")));
        QVERIFY(!users::nameExists(db, QStringLiteral("li")));
    }

    void missingFileIsNotCreated() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("a file that is not created is the SQLite register's");
        }
        QFile::remove(registerPath());
        // SQLite normally creates a file that it is told to open and does not find. The exception
        // alone would not rule that out, so the file's absence is checked afterwards.
        QVERIFY_THROWS_EXCEPTION(StoreError, OpenDatabase());
        QVERIFY(!QFile::exists(registerPath()));
    }

    void readOnlyRegisterCanBeReadButNotChanged_data() {
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << false << QStringLiteral("只读");
        // With only the folder locked the file itself is still writable, but SQLite cannot create
        // its rollback journal beside it. The write therefore fails for another reason than with a
        // read-only file, and the message has to speak of the folder's permissions.
        QTest::newRow("read-only data folder") << true << QStringLiteral("文件夹的权限");
    }

    void readOnlyRegisterCanBeReadButNotChanged() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("file permissions are the SQLite register's");
        }
        QFETCH(bool, wholeFolder);
        QFETCH(QString, reason);
        // File permissions do not bind root; an immutable file or folder does.
        const bool root = QFileInfo(QStringLiteral("/root")).isWritable();
        const QString path = wholeFolder ? dataDirectory() : registerPath();
        // Remembered before anything is changed, so that unlocking restores exactly what was
        // there.
        const QFileDevice::Permissions writable = QFile::permissions(path);
        // Tells whether the lock took hold. chattr must exit with 0, which depends on the file
        // system and on the rights of the process; setPermissions must report success. Where
        // neither works the case is skipped, since a write that succeeds would then prove nothing.
        const bool locked =
            root ? QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0
                 : QFile::setPermissions(path, writable & ~(QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                                                            QFileDevice::WriteOther | QFileDevice::WriteUser));
        if (!locked) {
            QSKIP("the register cannot be made read-only here");
        }
        // Runs on every way out, including the early return of a failed check; a file or folder
        // left immutable would hinder whatever has to remove it later. It is declared before the
        // connection, so the connection is closed first.
        const auto unlock = qScopeGuard([&] {
            if (root) {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
            } else {
                QFile::setPermissions(path, writable);
            }
        });
        const QByteArray before = fixture->registerBytes();
        Connection db = OpenDatabase();
        QVERIFY(users::nameExists(db, QStringLiteral("admin")));
        try {
            households::insert(db, test::household(QStringLiteral("1-1"), QStringLiteral("张三")));
            QFAIL("a change to a read-only register succeeded");
        } catch (const StoreError& error) {
            // The message has two parts: a fixed opening saying that writing the register failed,
            // then the reason, which depends on what was locked.
            QVERIFY2(error.message().startsWith(QStringLiteral("写入户籍数据库失败：")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QCOMPARE(fixture->registerBytes(), before);
    }

    void tableModelPagesThroughLargeTablesWithGaps() {
        {
            Connection db = OpenDatabase();
            // One transaction for all 2000 rows. Outside it each insert would commit by itself and
            // wait for the disk.
            db.run(QStringLiteral("BEGIN"));
            for (int i = 0; i < 2000; ++i) {
                persons::insert(db, test::person(QString::number(i), QStringLiteral("人%1").arg(i),
                                                 QStringLiteral("1-1"), QStringLiteral("子")));
            }
            db.run(QStringLiteral("COMMIT"));
            // Counted once without gaps: the removals below must still be seen by the next opening.
            QCOMPARE(DataEnvironment1::open(RegisterTable::Persons)->rowCount(), 2000);
            // Gaps in the table's order, as cancellations leave them.
            for (int i = 100; i < 700; ++i) {
                persons::remove(db, QString::number(i));
            }
        }
        auto model = DataEnvironment1::open(RegisterTable::Persons);
        // 2000 rows less the 600 numbered 100 to 699 leave 1400.
        QCOMPARE(model->rowCount(), 1400);
        QCOMPARE(model->columnCount(), 16);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("姓名"));
        QCOMPARE(model->headerData(15, Qt::Horizontal).toString(), QStringLiteral("是否已迁出"));
        // Up to row 99 the number equals the row; from row 100 on it is the row plus 600, so row
        // 100 holds 700 and row 1399 holds 1999. The last row is asked for before the earlier
        // ones, so finding it cannot rest on having read through them.
        QCOMPARE(model->data(model->index(1399, 1)).toString(), QStringLiteral("1999"));
        QCOMPARE(model->data(model->index(100, 1)).toString(), QStringLiteral("700"));
        QCOMPARE(model->data(model->index(99, 1)).toString(), QStringLiteral("99"));
        // The flag has no value yet and shows as empty text. For the same reason countWithValue
        // finds no row for that column below.
        QCOMPARE(model->data(model->index(0, 15)).toString(), QString());
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(model->countWithValue(QStringLiteral("是否已迁出")), 0);
    }

    // Read through a span, pages come several in one statement; every row is still where it belongs,
    // gaps in the row keys or not, and sorted views page the same way.
    void aReadingSpanReadsPagesAheadInOrder_data() {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("written order") << false;
        QTest::newRow("sorted view") << true;
    }

    void aReadingSpanReadsPagesAheadInOrder() {
        QFETCH(bool, sorted);
        Connection db = OpenDatabase();
        db.run(QStringLiteral("BEGIN"));
        for (int i = 0; i < 300; ++i) {
            persons::insert(
                db, test::person(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("人%1").arg(i),
                                 QStringLiteral("1-1"), QStringLiteral("子")));
        }
        db.run(QStringLiteral("COMMIT"));
        // Takes out 35 numbers, 040 to 074, and leaves 265 rows with a gap in their row keys.
        for (int i = 40; i < 75; ++i) {
            persons::remove(db, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        }
        auto model = DataEnvironment1::open(RegisterTable::Persons, ModelReading{RowsShown::All, 10});
        // The column is looked up by its heading, so the test does not depend on where the number
        // stands among the columns.
        const int idColumn = static_cast<int>(model->columns().indexOf(QStringLiteral("身份证号")));
        if (sorted) {
            model->sort(idColumn, Qt::DescendingOrder);
        }
        QStringList expected;
        for (int i = 0; i < 300; ++i) {
            if (i < 40 || i >= 75) {
                expected << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            }
        }
        if (sorted) {
            std::reverse(expected.begin(), expected.end());
        }
        // The span lasts as long as this object, here to the end of the test, so all rows below
        // are read inside it. It is opened after sorting, when the order of the rows is settled.
        const RegisterTableModel::ReadingSpan reading(*model);
        QStringList read;
        for (int row = 0; row < model->rowCount(); ++row) {
            read << model->rowValues(row).value(idColumn);
        }
        QCOMPARE(read, expected);
    }

    // A list opens on its first page; the rest of its rows join when asked for, counted afresh.
    void firstPageFirstShowsTheRestWhenAskedFor_data() {
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("removedMeanwhile");
        QTest::addColumn<int>("shownAtOnce");
        QTest::addColumn<bool>("readAgain");
        // The counts are built from the model's own page size, so the cases stay on their
        // boundaries if that size changes.
        const int page = RegisterTableModel::kPageRows;
        QTest::newRow("fewer than a page: all at once") << 10 << 0 << 10 << false;
        QTest::newRow("exactly a page") << page << 0 << page << false;
        QTest::newRow("many pages") << 3 * page + 7 << 0 << page << false;
        // Of page + 20 rows 60 go, which leaves page - 40, fewer than the first page already
        // shows. Adding rows cannot correct that, so the model is expected to read everything
        // again.
        QTest::newRow("rows removed before the rest joined") << page + 20 << 60 << page << true;
    }

    void firstPageFirstShowsTheRestWhenAskedFor() {
        QFETCH(int, persons);
        QFETCH(int, removedMeanwhile);
        QFETCH(int, shownAtOnce);
        QFETCH(bool, readAgain);
        Connection db = OpenDatabase();
        db.run(QStringLiteral("BEGIN"));
        for (int i = 0; i < persons; ++i) {
            persons::insert(db, test::person(QString::number(i), QStringLiteral("人%1").arg(i), QStringLiteral("1-1"),
                                             QStringLiteral("子")));
        }
        db.run(QStringLiteral("COMMIT"));
        auto model = DataEnvironment1::open(RegisterTable::Persons, ModelReading{RowsShown::FirstPageFirst});
        QCOMPARE(model->rowCount(), shownAtOnce);
        // A first page that is exactly full does not tell whether more rows follow. The model may
        // therefore claim to show all rows only when it found fewer than a page.
        QCOMPARE(model->allRowsShown(), shownAtOnce < RegisterTableModel::kPageRows);
        for (int i = 0; i < removedMeanwhile; ++i) {
            persons::remove(db, QString::number(i));
        }
        // The spies are created after the removals and just before showAllRows, so they count the
        // signals of that call alone.
        const QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        const QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        model->showAllRows();
        const int remaining = persons - removedMeanwhile;
        QVERIFY(model->allRowsShown());
        QCOMPARE(model->rowCount(), remaining);
        // All missing rows join in one insertion: with 3 * page + 7 persons a single signal
        // announces the remaining 2 * page + 7. Where nothing is missing, as with exactly a page,
        // no signal of either kind is expected.
        QCOMPARE(inserted.size(), !readAgain && remaining > shownAtOnce ? 1 : 0);
        QCOMPARE(reset.size(), readAgain ? 1 : 0);
        // Removals take the lowest numbers, so the last row still holds the highest one, whatever
        // went before it.
        QCOMPARE(model->data(model->index(remaining - 1, 1)).toString(), QString::number(persons - 1));
    }

    void userViewNeverShowsPasswords() {
        auto model = DataEnvironment1::open(RegisterTable::Users);
        // The table has two columns, name and password; the model offers just the name.
        QCOMPARE(model->columnCount(), 1);
        QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("admin"));
    }

    // Every change reaches the disk before a handler reports success, on every connection.
    void everyConnectionWaitsForTheDisk() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("the server keeps its own writes");
        }
        // In SQLite this setting belongs to the connection and is not kept in the file. The second
        // round shows that opening sets it again and does not do so just once for a new register.
        for (int n = 0; n < 2; ++n) {
            Connection db = OpenDatabase();
            QSqlQuery level = db.run(QStringLiteral("PRAGMA synchronous"));
            QVERIFY(level.next());
            QCOMPARE(level.value(0).toInt(), 2);  // FULL
        }
    }

    void viewIsReadAfreshEachTime() {
        // This model is counted and dropped before the household is seeded; the next one must find
        // the new row and not repeat the earlier count.
        QCOMPARE(DataEnvironment1::open(RegisterTable::Households)->rowCount(), 0);
        fixture->seedHousehold(test::household(QStringLiteral("1-1"), QStringLiteral("张三")));
        QCOMPARE(DataEnvironment1::open(RegisterTable::Households)->rowCount(), 1);
    }

    // What a statement needs of its engine it asks the connection's backend, never spells itself.
    void statementsAskTheirConnectionsBackend_data() {
        // Names the backend method that must have been asked. The call does the writing, and
        // worked then checks its effect over the same connection.
        QTest::addColumn<QString>("word");
        QTest::addColumn<std::function<void(Connection&)>>("call");
        QTest::addColumn<std::function<bool(Connection&)>>("worked");
        // Both move-out rows get the same date, name, number and household and differ only in
        // destination, so nothing but the row key can tell which one is the latest.
        const auto movedOut = [](const QString& destination) {
            return MovedOutPerson{QStringLiteral("2026-1-1"), destination, QStringLiteral("甲"), QStringLiteral("X1"),
                                  QStringLiteral("1-1")};
        };
        QTest::newRow("write transaction")
            << QStringLiteral("begin") << std::function<void(Connection&)>([](Connection& db) {
                   operations::createHousehold(
                       db, test::actor(), test::household(QStringLiteral("1-1"), QStringLiteral("张三")),
                       test::person(QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("1-1")));
               })
            << std::function<bool(Connection&)>(
                   [](Connection& db) { return households::exists(db, QStringLiteral("1-1")); });
        QTest::newRow("latest move-out row")
            << QStringLiteral("rowKey") << std::function<void(Connection&)>([movedOut](Connection& db) {
                   movedOutPersons::insert(db, movedOut(QStringLiteral("旧地")));
                   movedOutPersons::insert(db, movedOut(QStringLiteral("新地")));
               })
            << std::function<bool(Connection&)>([](Connection& db) {
                   return movedOutPersons::find(db, QStringLiteral("X1"))->destination == QStringLiteral("新地");
               });
        QTest::newRow("one account of a name")
            << QStringLiteral("rowKey") << std::function<void(Connection&)>([](Connection& db) {
                   users::insert(db, QStringLiteral("li"), QStringLiteral("one"));
                   // Two accounts now share one name and differ in password. Removing by name
                   // would delete both; the row key picks out the one whose password was verified,
                   // and the other must still let its owner in.
                   users::insert(db, QStringLiteral("li"), QStringLiteral("two"));
                   QVERIFY(users::removeVerified(db, QStringLiteral("li"), QStringLiteral("two")));
               })
            << std::function<bool(Connection&)>([](Connection& db) {
                   return users::passwordMatches(db, QStringLiteral("li"), QStringLiteral("one")) &&
                          !users::passwordMatches(db, QStringLiteral("li"), QStringLiteral("two"));
               });
    }

    void statementsAskTheirConnectionsBackend() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("the recording backend is the SQLite file's");
        }
        QFETCH(QString, word);
        QFETCH(std::function<void(Connection&)>, call);
        QFETCH(std::function<bool(Connection&)>, worked);
        // Declared before the connection, so that it is destroyed after it.
        const RecordingBackend backend;
        Connection db(backend, registerPath());
        QVERIFY(backend.asked().contains(QStringLiteral("session")));
        // Drops what opening asked for. Otherwise a word from the set-up could pass for one that
        // the call had asked for.
        backend.forget();
        call(db);
        QVERIFY(worked(db));
        // Checked only after worked has run, so that look-ups made there count too, such as the
        // find in the move-out case. On failure the message lists the words that were asked for.
        QVERIFY2(backend.asked().contains(word), qPrintable(QStringList(backend.asked().values()).join(u',')));
    }

    // The file's format is the one earlier releases wrote and read: the same tables, column
    // collations and indexes, so registers and backups move freely between them; the operator log
    // stands beside them as a sixth table, its sequence number the one column that is no text.
    void registerFileKeepsItsFormat() {
        if (test::RegisterFixture::onServer()) {
            QSKIP("the file format is the SQLite register's");
        }
        Connection db = OpenDatabase();
        // The register's own tables; the names' pinyin keys beside them are the program's index.
        QSqlQuery tables =
            db.run(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name NOT "
                                  "LIKE '%拼音%' ORDER BY rowid"));
        QStringList statements;
        while (tables.next()) {
            statements << tables.value(0).toString();
        }
        // Seven are the five register tables, the operator log and the table of issued
        // certificates.
        QCOMPARE(statements.size(), 7);
        QSqlQuery keys = db.run(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%拼音%' ORDER BY name"));
        QStringList keyTables;
        while (keys.next()) {
            keyTables << keys.value(0).toString();
        }
        QCOMPARE(keyTables, (QStringList{"人口表_拼音", "户口表_拼音", "拼音键版本"}));
        // Certificates were created last and the log just before them, so they are taken off in
        // this order; the five register tables remain for the loop.
        const QString certificates = statements.takeLast();
        QVERIFY(certificates.startsWith(QStringLiteral(
            "CREATE TABLE 证明表 (编号 TEXT COLLATE NOCASE, 操作 TEXT COLLATE NOCASE, 年度 BIGINT, 流水号 BIGINT")));
        const QString log = statements.takeLast();
        for (const QString& statement : statements) {
            // A statement with n columns has n - 1 commas, so this equality means that every
            // column is text without regard to case. 用户表 has one comma and two such columns.
            QCOMPARE(statement.count(QStringLiteral(" TEXT COLLATE NOCASE")), statement.count(u',') + 1);
        }
        QVERIFY(log.startsWith(QStringLiteral("CREATE TABLE 操作日志 (序号 BIGINT, 时间 TEXT COLLATE NOCASE")));
        // One column fewer than in the register tables is text, as the sequence number is a
        // BIGINT. The count therefore equals the commas without the added one.
        QCOMPARE(log.count(QStringLiteral(" TEXT COLLATE NOCASE")), log.count(u','));
        // Position 2 is the third table created, after households and persons.
        QCOMPARE(statements.value(2),
                 QStringLiteral("CREATE TABLE 用户表 (用户名 TEXT COLLATE NOCASE, 密码 TEXT COLLATE NOCASE)"));
        // The query does not filter by table, so an index missing here or added anywhere, even one
        // that SQLite makes for a UNIQUE constraint, changes the list and fails the comparison.
        QSqlQuery indexes = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
        QStringList names;
        while (indexes.next()) {
            names << indexes.value(0).toString();
        }
        QStringList expected = {QStringLiteral("户口表_户号"),      QStringLiteral("人口表_身份证号"),
                                QStringLiteral("人口表_户号_姓名"), QStringLiteral("用户表_用户名"),
                                QStringLiteral("户迁出表_户号"),    QStringLiteral("人迁出表_身份证号"),
                                QStringLiteral("人迁出表_户号")};
        // The lists' name indexes.
        expected << QStringList{"户口表_户主姓名", "户迁出表_户主姓名"};
        // The statistics' covering indexes.
        expected << QStringList{"人口表_性别",     "人口表_民族",       "人口表_文化程度",  "人口表_婚姻状况",
                                "人口表_出生日期", "人口表_迁入日期",   "户口表_户别",      "户口表_迁入日期",
                                "户口表_登记日期", "人迁出表_迁出日期", "户迁出表_迁出日期"};
        // The possible-duplicate look-up's.
        expected << QStringList{"人口表_姓名_出生日期", "人迁出表_姓名"};
        // The operator log's.
        expected << QStringList{"操作日志_对象", "操作日志_相关对象"};
        // The pinyin order and initials of names.
        expected << QStringList{"人口表_拼音_键", "人口表_拼音_首字母", "户口表_拼音_键", "户口表_拼音_首字母"};
        // The issued certificates' serials.
        expected << QStringList{"证明表_编号_唯一", "证明表_年度_流水号_唯一"};
        // SQLite orders the names by their UTF-8 bytes and std::sort by UTF-16 units. For the
        // characters used here both give the same order, so the lists can be compared directly.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(names, expected);
    }

    void changeStampMovesWithWritesOnly() {
        const std::optional<RegisterStamp> fresh = registerStamp();
        QVERIFY(fresh.has_value());
        // The short form must give the same number as the changes member of the full stamp.
        QCOMPARE(registerChangeStamp(), std::optional<quint64>(fresh->changes));
        {
            Connection db = OpenDatabase();
            QVERIFY(users::nameExists(db, QStringLiteral("admin")));
        }
        // Opening a connection and reading through it must leave the whole stamp as it was, or
        // every look at the register would count as a change.
        QCOMPARE(registerStamp(), fresh);

        fixture->seedHousehold(test::household(QStringLiteral("1-1"), QStringLiteral("张三")));
        const std::optional<RegisterStamp> written = registerStamp();
        QVERIFY(written.has_value());
        // A write raises the change count and keeps the generation, as it is still the same
        // register.
        QVERIFY(written->changes > fresh->changes);
        QCOMPARE(written->generation, fresh->generation);

        fixture->loseRegister();
        // A register that is gone gives an empty optional from both functions, not an exception
        // and not a zero that could pass for a real count.
        QVERIFY(!registerStamp().has_value());
        QVERIFY(!registerChangeStamp().has_value());
    }

    // The engine's error codes become reasons an operator can act on; an unknown one keeps its own text.
    void sqliteErrorsBecomeChineseReasons_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        const QString readOnly = QStringLiteral("数据库文件是只读的，不能保存修改");
        const QString busy = QStringLiteral("数据库文件正被占用，请稍后再试");
        const QString damaged = QStringLiteral("数据库文件已损坏或不是户籍数据库");
        const QString permissions = QStringLiteral("无法打开数据库文件或在其文件夹中写入，请检查文件和文件夹的权限");
        QTest::newRow("read-only") << "8"
                                   << "attempt to write a readonly database" << readOnly;
        // Without a code the reason has to be found from the engine's text alone.
        QTest::newRow("read-only, text only") << ""
                                              << "attempt to write a readonly database" << readOnly;
        QTest::newRow("busy") << "5"
                              << "database is locked" << busy;
        // Code 6 concerns a single table and 5 the whole database, but the operator can do the
        // same about both, so they share one reason. Codes 26 and 11 are joined in the same way
        // below.
        QTest::newRow("locked table") << "6"
                                      << "database table is locked" << busy;
        QTest::newRow("disk full") << "13"
                                   << "database or disk is full" << QStringLiteral("磁盘已满");
        QTest::newRow("not a database") << "26"
                                        << "file is not a database" << damaged;
        QTest::newRow("malformed") << "11"
                                   << "database disk image is malformed" << damaged;
        QTest::newRow("cannot open") << "14"
                                     << "unable to open database file" << permissions;
        QTest::newRow("no permission") << "3"
                                       << "access permission denied" << permissions;
        QTest::newRow("disk I/O") << "10"
                                  << "disk I/O error" << QStringLiteral("读写磁盘时出错");
        // A text that is passed on as it is loses the blanks around it.
        QTest::newRow("other") << "1"
                               << " no such table: 其他 " << QStringLiteral("no such table: 其他");
        // With neither code nor text there is no reason to give, and the answer is empty and not a
        // general phrase.
        QTest::newRow("none") << ""
                              << "" << QString();
    }

    void sqliteErrorsBecomeChineseReasons() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // The text goes in as the database's own and the driver's text stays empty, so a reason
        // can come only from the code and the engine's message.
        const QSqlError error(QString(), text, QSqlError::StatementError, code);
        QCOMPARE(SqliteBackend().reasonOf(error), reason);
    }

    void missingFileIsRefusedInTheBackendsWords() {
        const QString missing = registerPath() + QStringLiteral(".missing");
        const SqliteBackend backend;
        try {
            // Names the SQLite backend itself instead of using OpenDatabase, so the case needs no
            // skip when the fixture is on a server. The path differs from the register's by its
            // ending, and the message must quote it in full.
            Connection db(backend, missing);
            QFAIL("a missing register opened");
        } catch (const StoreError& error) {
            QCOMPARE(error.message(), QStringLiteral("找不到户籍数据库文件：%1").arg(missing));
        }
        QVERIFY(!QFile::exists(missing));
    }
};

// StoreTest is declared in this source file and not in a header, so moc's output for it has to be
// included here, after the complete class.
HUJI_TEST_MAIN(StoreTest)
#include "tst_store.moc"
