// On a server prepared for it the login dialog's name and password are the server's to judge
// (SCRAM-SHA-256), on a server of the test's own that asks every role but its administrator for one.
#include <QPushButton>

#include "shell/frmdl.h"
#include "shell/session.h"
#include "store/backend.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/schema.h"
#include "store/serveraccounts.h"
#include "store/serverlogin.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/pgcluster.h"
#include "support/serverroles.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
namespace kinds = huji::store::oplog::kinds;

namespace {

const QString kClerk = QStringLiteral("clerk");
const QString kEarlierPassword = QStringLiteral("旧的口令 1");

store::oplog::Row newestRow() {
    store::Connection db = asServerAdministrator();
    return store::oplog::newestFirst(db, {}, std::nullopt, 1).value(0);
}

}  // namespace

class ServerLoginTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> cluster;
    std::unique_ptr<RegisterFixture> fixture;
    QWidget* dialog = nullptr;

    void attempt(const QString& name, const QString& password) {
        dialog = new frmdl();
        dialog->show();
        QVERIFY(type(dialog, QStringLiteral("Text1"), name));
        QVERIFY(type(dialog, QStringLiteral("Text2"), password));
        QVERIFY(click(dialog, QStringLiteral("Commok")));
    }

  private slots:
    void initTestCase() {
        if (!PgCluster::installed()) {
            QSKIP("no PostgreSQL server programs installed");
        }
        PgCluster::Options options;
        options.tcp = false;
        options.hba = {QStringLiteral("local all all scram-sha-256")};
        // Every statement is written to the server's log, which must never hold a password.
        options.settings = {QStringLiteral("log_statement=all"), QStringLiteral("password_encryption=scram-sha-256")};
        cluster = std::make_unique<PgCluster>(options);
        QVERIFY2(cluster->start(), qPrintable(cluster->failure()));
        qputenv("HUJI_TEST_BACKEND", "postgresql");
        qputenv("PGHOST", cluster->socketDirectory().toLocal8Bit());
        qputenv("PGPORT", QByteArray::number(cluster->port()));
        qputenv("PGUSER", cluster->superuser().toLocal8Bit());
    }

    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->seedUser(kClerk, kEarlierPassword);
        const store::serveraccounts::Preparation done =
            store::serveraccounts::prepare(store::registerLocation(), kAdminPassword);
        QCOMPARE(done.accountsGivenRoles, (QStringList{QStringLiteral("admin"), kClerk}));
        store::RegisterSettings settings = store::registerSettings();
        settings.user = done.gateRole;
        store::setRegisterSettings(settings);
        // What a workstation's ~/.pgpass gives the gate.
        qputenv("PGPASSWORD", done.gatePassword.toLatin1());
    }

    void cleanup() {
        qunsetenv("PGPASSWORD");
        store::setServerLogin(std::nullopt);
        const QString database = fixture->database();
        fixture.reset();
        dropRolesOf(database);
    }

    void theServerJudgesTheLogin_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("loggedKind");
        QTest::newRow("the initial password") << kClerk << kAdminPassword << QString() << kinds::kLogin;
        QTest::newRow("name in other letters")
            << QStringLiteral("CLERK") << kAdminPassword << QString() << kinds::kLogin;
        QTest::newRow("the password the file kept")
            << kClerk << kEarlierPassword << QStringLiteral("您输入的密码不正确，请重新输入！") << kinds::kFailedLogin;
        QTest::newRow("no such account") << QStringLiteral("无此人") << kAdminPassword
                                         << QStringLiteral("系统中无此用户") << kinds::kFailedLogin;
    }

    void theServerJudgesTheLogin() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, loggedKind);
        attempt(name, password);
        QCOMPARE(fixture->lastMessage().text, message);
        const bool accepted = message.isEmpty();
        QCOMPARE(session().CurrentUser, accepted ? name : QString());
        QCOMPARE(store::serverLogin().has_value(), accepted);
        if (accepted) {
            QCOMPARE(store::serverLogin()->role, accountRole(kClerk));
        }
        // The row is the server's: written as the operator's own role, or by the gate for a refusal.
        const store::oplog::Row row = newestRow();
        QCOMPARE(row.kind, loggedKind);
        QCOMPARE(row.sequence, 1);
        store::Connection db = asServerAdministrator();
        QCOMPARE(store::oplog::verify(db).outcome, store::oplog::Verdict::Outcome::Intact);
    }

    // Before the login the program checks the register and its log as the gate, which may read no table.
    void theStartUpChecksPassAsTheGate() {
        store::verifyRegister(store::registerLocation());
        QVERIFY(!store::addOperatorLog(store::registerLocation()));
        QVERIFY(!store::registerMissing());
    }

    // Changed by admin, the password is the new one on the server; neither it nor the old one is ever
    // sent or logged in the clear.
    void aChangedPasswordIsTheServersAlone() {
        const QString newPassword = QStringLiteral("新口令Zz9");
        attempt(QStringLiteral("admin"), kAdminPassword);
        QCOMPARE(session().CurrentUser, QStringLiteral("admin"));
        {
            store::Connection db = store::OpenDatabase();
            store::operations::changePassword(db, actor(), kClerk, newPassword);
        }
        store::Connection db = asServerAdministrator();
        QVERIFY(store::serveraccounts::serverAccepts(db, accountRole(kClerk), newPassword));
        QVERIFY(!store::serveraccounts::serverAccepts(db, accountRole(kClerk), kAdminPassword));
        const QString log = cluster->log();
        QVERIFY(log.contains(QStringLiteral("账户_改密码")));
        QVERIFY(!log.contains(newPassword));
        QVERIFY(!log.contains(kAdminPassword));
    }
};

HUJI_TEST_MAIN(ServerLoginTest)
#include "tst_serverlogin.moc"
