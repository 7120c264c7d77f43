// A server's connection is kept for the next handler of the same thread, and opened again,
// unasked, when the server dropped it in between.
#include <QSqlQuery>

#include "store/backend.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/pgbackend.h"
#include "store/serverlogin.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/serverroles.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

qint64 sessionOf(store::Connection& db) {
    QSqlQuery pid = db.run(QStringLiteral("SELECT pg_backend_pid()"));
    store::RecordExists(pid);
    return pid.value(0).toLongLong();
}

qint64 handlersSession() {
    store::Connection db = store::OpenDatabase();
    return sessionOf(db);
}

// What another program (or the server's administrator) does to a workstation's session.
void endSession(qint64 pid) {
    store::Connection administrator(theServer(), store::PgBackend::maintenanceLocation(store::registerInUse().location),
                                    false, store::ServerLogin{});
    administrator.run(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    QVERIFY(QTest::qWaitFor(
        [&] {
            QSqlQuery left =
                administrator.run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid});
            return store::RecordExists(left) && left.value(0).toInt() == 0;
        },
        5000));
}

}  // namespace

class KeptConnectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RegisterFixture> fixture;

  private slots:
    void initTestCase() {
        if (!RegisterFixture::onServer()) {
            QSKIP("the register file is opened by each handler as ever");
        }
    }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void theNextHandlerTakesTheSameSession() {
        const qint64 first = handlersSession();
        QCOMPARE(handlersSession(), first);
    }

    // Two at once (a copy reads one while it writes the other) are two sessions.
    void aHandlerHoldingTwoHasTwoSessions() {
        store::Connection one = store::OpenDatabase();
        store::Connection two = store::OpenDatabase();
        QVERIFY(sessionOf(one) != sessionOf(two));
    }

    void aSessionTheServerEndedIsOpenedAgainUnasked() {
        const qint64 first = handlersSession();
        endSession(first);
        qint64 again = 0;
        QVERIFY(fixture->messages().isEmpty());
        again = handlersSession();
        QVERIFY(again != first);
        QCOMPARE(handlersSession(), again);
    }

    // A bound statement is prepared on the session once, for every later handler; the rows a
    // handler left unread do not keep the session from the next.
    void aBoundStatementIsPreparedOnceForEveryHandler() {
        const QString statement = QStringLiteral("SELECT 用户名 FROM 用户表 WHERE 用户名 <> ?");
        qint64 session = 0;
        for (int handler = 0; handler < 3; ++handler) {
            store::Connection db = store::OpenDatabase();
            QVERIFY(handler == 0 || sessionOf(db) == session);
            session = sessionOf(db);
            // The handler's last statement, its end of rows never asked for.
            QSqlQuery users = db.run(statement, {QStringLiteral("nobody")});
            QVERIFY(users.next());
            QCOMPARE(users.value(0).toString(), QStringLiteral("admin"));
        }
        store::Connection db = store::OpenDatabase();
        QSqlQuery prepared =
            db.run(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%用户名 <> $1%'"));
        QVERIFY(store::RecordExists(prepared));
        QCOMPARE(prepared.value(0).toInt(), 1);
    }

    // The same statement twice at once in one handler: each has rows of its own.
    void theSameStatementTwiceAtOnceKeepsEachItsRows() {
        const QString statement = QStringLiteral("SELECT ? || 用户名 FROM 用户表");
        store::OpenDatabase().run(statement, {QStringLiteral("earlier ")});
        store::Connection db = store::OpenDatabase();
        QSqlQuery first = db.run(statement, {QStringLiteral("first ")});
        QSqlQuery second = db.run(statement, {QStringLiteral("second ")});
        QVERIFY(first.next() && second.next());
        QCOMPARE(first.value(0).toString(), QStringLiteral("first admin"));
        QCOMPARE(second.value(0).toString(), QStringLiteral("second admin"));
    }

    // Within a handler the operator is told, as ever; the handler after it goes on.
    void aSessionEndedDuringAHandlerIsToldThenOpenedAgain() {
        store::Connection db = store::OpenDatabase();
        const qint64 first = sessionOf(db);
        endSession(first);
        try {
            db.run(QStringLiteral("SELECT count(*) FROM 户口表"));
            QFAIL("a statement on an ended session ran");
        } catch (const store::StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("与户籍数据库服务器的连接中断了")),
                     qPrintable(error.message()));
        }
        db = store::Connection(store::registerBackend(), store::registerLocation());
        QVERIFY(sessionOf(db) != first);
    }

    // A transaction a handler left open never reaches the next one.
    void aSessionInATransactionIsNotHandedOn() {
        qint64 first = 0;
        {
            store::Connection db = store::OpenDatabase();
            first = sessionOf(db);
            db.run(QStringLiteral("BEGIN"));
            db.run(QStringLiteral("INSERT INTO 用户表 (用户名, 密码) VALUES ('半途', '')"));
        }
        store::Connection db = store::OpenDatabase();
        QVERIFY(sessionOf(db) != first);
        QSqlQuery left = db.run(QStringLiteral("SELECT count(*) FROM 用户表 WHERE 用户名 = '半途'"));
        QVERIFY(store::RecordExists(left));
        QCOMPARE(left.value(0).toInt(), 0);
    }

    // Read-only and writing sessions are kept apart: the mode is the session's own.
    void aReadOnlySessionServesOnlyReaders() {
        qint64 reader = 0;
        {
            store::Connection db(store::registerBackend(), store::registerLocation(), true);
            reader = sessionOf(db);
        }
        QVERIFY(handlersSession() != reader);
        store::Connection db(store::registerBackend(), store::registerLocation(), true);
        QCOMPARE(sessionOf(db), reader);
    }

    // The register handed on as its text is the same register: the session kept for it serves.
    void theLocationHandedOnAsItsTextFindsItsSession() {
        qint64 kept = 0;
        {
            store::Connection db(store::registerBackend(), store::registerInUse().location);
            kept = sessionOf(db);
        }
        store::Connection db(store::registerBackend(), store::registerLocation());
        QCOMPARE(sessionOf(db), kept);
    }

    // A session serves only the location it was opened for: one whose statements may run longer is a
    // session of its own, with its own limit.
    void aSessionServesOnlyTheLocationItWasOpenedFor() {
        const qint64 first = handlersSession();
        store::RegisterSettings settings = store::registerSettings();
        settings.statementTimeoutMs = 12345;
        store::setRegisterSettings(settings);
        store::Connection db = store::OpenDatabase();
        QVERIFY(sessionOf(db) != first);
        QSqlQuery limit = db.run(QStringLiteral("SHOW statement_timeout"));
        QVERIFY(store::RecordExists(limit));
        QCOMPARE(limit.value(0).toString(), QStringLiteral("12345ms"));
    }

    // Of several servers, the one that takes writes serves: here the first is not there at all.
    void ofSeveralServersTheWritableOneServes() {
        store::RegisterSettings settings = store::registerSettings();
        settings.host = QStringLiteral("%1/absent,%2").arg(fixture->programDirectory(), qEnvironmentVariable("PGHOST"));
        store::setRegisterSettings(settings);
        store::Connection db = store::OpenDatabase();
        QSqlQuery writable = db.run(QStringLiteral("SELECT NOT pg_is_in_recovery()"));
        QVERIFY(store::RecordExists(writable));
        QVERIFY(writable.value(0).toBool());
    }
};

HUJI_TEST_MAIN(KeptConnectionTest)
#include "tst_keptconnection.moc"
