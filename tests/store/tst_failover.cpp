// An office's server machine dies: its synchronous standby is promoted and the workstations go on.
// Everything a clerk was told had been saved is on the new primary, nothing is half there, the
// operator log's chain runs on across the change, and each workstation meets the loss once.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <vector>

#include "store/connection.h"
#include "store/errors.h"
#include "store/loganchors.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/pgbackend.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/pgcluster.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;
using huji::test::PgCluster;

namespace {

constexpr int kWorkstations = 4;
constexpr int kWorkAfterPromotionMs = 1500;
const char* const kWorkerVariable = "HUJI_FAILOVER_WORKER";
const char* const kDirectoryVariable = "HUJI_FAILOVER_DIRECTORY";
const QString kDatabase = QStringLiteral("huji_failover");
// Both servers listen on Unix sockets of their own folders, under the same port number, as two
// machines would on theirs.
const QString kPort = QStringLiteral("5432");

QString signalFile(const QString& directory, const QString& name) {
    return QDir(directory).filePath(name);
}

// A clerk who was told the server is away waits until the office says it is back.
void waitForTheOffice(const QString& directory) {
    while (!QFile::exists(signalFile(directory, QStringLiteral("promoted")))) {
        QThread::msleep(10);
    }
}

void tell(const char* outcome, const QString& what) {
    std::printf("%s %s\n", outcome, qPrintable(what));
    std::fflush(stdout);
}

// What one clerk does on one operation, and what they were told.
void operate(Connection& db, int workstation, int n) {
    const QString number = QStringLiteral("F%1-%2").arg(workstation).arg(n);
    const QString head = QStringLiteral("H%1-%2").arg(workstation).arg(n);
    if (operations::createHousehold(db, test::actor(), test::household(number, head),
                                    test::person(head, head, number)) != operations::Refusal::None) {
        tell("refused", number);
        return;
    }
    tell("household", number);
    const QString member = QStringLiteral("M%1-%2").arg(workstation).arg(n);
    if (operations::addPerson(db, test::actor(), test::person(member, member, number, QStringLiteral("子")), false,
                              false) != operations::Refusal::None) {
        tell("refused", member);
        return;
    }
    tell("person", member);
}

// One workstation: registers households with a member until the test says stop; a failure is
// printed with the message the clerk saw, and the clerk waits for the server to be back.
int runWorkstation(int workstation, const QString& directory) {
    store::setProgramDirectory(directory);
    store::loganchors::replaceSink([](const QString&) {});
    for (int n = 0; !QFile::exists(signalFile(directory, QStringLiteral("stop"))); ++n) {
        try {
            Connection db = OpenDatabase();
            operate(db, workstation, n);
        } catch (const StoreError& error) {
            tell("failed", error.message());
            waitForTheOffice(directory);
        }
    }
    return 0;
}

struct Told {
    QStringList households;
    QStringList persons;
    QStringList failures;
    // Whether each failure was followed by a success: the clerk's next operation after the message.
    bool recoveredAfterEachFailure = true;
};

Told toldOf(const QString& output) {
    Told told;
    bool lastFailed = false;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString outcome = line.section(QLatin1Char(' '), 0, 0);
        const QString what = line.section(QLatin1Char(' '), 1);
        if (outcome == QLatin1String("failed")) {
            told.failures << what;
            told.recoveredAfterEachFailure = told.recoveredAfterEachFailure && !lastFailed;
            lastFailed = true;
            continue;
        }
        lastFailed = false;
        (outcome == QLatin1String("household") ? told.households : told.persons) << what;
    }
    told.recoveredAfterEachFailure = told.recoveredAfterEachFailure && !lastFailed;
    return told;
}

QStringList column(Connection& db, const QString& statement) {
    QSqlQuery rows = db.run(statement);
    QStringList values;
    while (rows.next()) {
        values << rows.value(0).toString();
    }
    return values;
}

qint64 logRows() {
    Connection db = OpenDatabase();
    return oplog::verify(db).rows;
}

bool hasChinese(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff) {
            return true;
        }
    }
    return false;
}

}  // namespace

class FailoverTest : public QObject {
    Q_OBJECT

    QTemporaryDir program;
    std::unique_ptr<PgCluster> primary;
    std::unique_ptr<PgCluster> standby;

    // A primary that commits only once its standby has the commit too.
    bool startServers() {
        PgCluster::Options first;
        first.tcp = false;
        first.settings = {QStringLiteral("synchronous_standby_names=*"), QStringLiteral("synchronous_commit=on")};
        primary = std::make_unique<PgCluster>(first);
        if (!primary->start()) {
            qWarning("%s", qPrintable(primary->failure()));
            return false;
        }
        PgCluster::Options second;
        second.tcp = false;
        second.standbyOf = primary.get();
        standby = std::make_unique<PgCluster>(second);
        if (!standby->start()) {
            qWarning("%s", qPrintable(standby->failure()));
            return false;
        }
        return QTest::qWaitFor(
            [&] {
                return primary->psql(QStringLiteral("SELECT sync_state FROM pg_stat_replication")) ==
                       QStringLiteral("sync");
            },
            30000);
    }

    // The workstations' settings: both servers, the writable one is whichever is primary now.
    void prepareRegister() {
        store::setProgramDirectory(program.path());
        RegisterSettings settings;
        settings.engine = RegisterSettings::Engine::Postgresql;
        settings.host = primary->socketDirectory() + QLatin1Char(',') + standby->socketDirectory();
        settings.port = kPort;
        settings.dbname = kDatabase;
        settings.user = primary->superuser();
        store::setRegisterSettings(settings);
        PgBackend::createDatabase(registerInUse().location, kDatabase);
        createRegister(registerLocation(), hashPassword(QStringLiteral("admin")));
    }

    std::vector<std::unique_ptr<QProcess>> startWorkstations() {
        std::vector<std::unique_ptr<QProcess>> workstations;
        for (int w = 1; w <= kWorkstations; ++w) {
            auto workstation = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWorkerVariable), QString::number(w));
            environment.insert(QString::fromLatin1(kDirectoryVariable), program.path());
            workstation->setProcessEnvironment(environment);
            workstation->start(QCoreApplication::applicationFilePath(), {});
            workstations.push_back(std::move(workstation));
        }
        return workstations;
    }

    void signal(const QString& name) {
        QFile file(signalFile(program.path(), name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

  private slots:
    void initTestCase() {
        if (!test::RegisterFixture::onServer()) {
            QSKIP("fail-over is the server's");
        }
        if (!PgCluster::installed()) {
            QSKIP("no PostgreSQL server programs");
        }
    }

    void cleanup() {
        store::setProgramDirectory(QString());
        standby.reset();
        primary.reset();
        for (const QString& name : QDir(program.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFileInfo(QDir(program.path()).filePath(name)).isDir()
                ? QDir(QDir(program.path()).filePath(name)).removeRecursively()
                : QFile::remove(QDir(program.path()).filePath(name));
        }
    }

    void everySaveTheClerkWasToldOfSurvives_data() {
        QTest::addColumn<int>("killAfterMs");
        for (const int ms : {50, 400, 1200}) {
            QTest::addRow("primary lost after %d ms", ms) << ms;
        }
    }
    void everySaveTheClerkWasToldOfSurvives() {
        QFETCH(int, killAfterMs);
        QVERIFY(startServers());
        prepareRegister();
        const qint64 logRowsBefore = logRows();
        std::vector<std::unique_ptr<QProcess>> workstations = startWorkstations();
        for (const auto& workstation : workstations) {
            QVERIFY(workstation->waitForStarted());
        }
        // A moment somewhere in the clerks' work, not at its edges.
        QTest::qWait(killAfterMs + QRandomGenerator::global()->bounded(100));
        QVERIFY2(primary->kill(), qPrintable(primary->failure()));
        QVERIFY2(standby->promote(), qPrintable(standby->failure()));
        // The office's step after a promotion: the new primary has no standby of its own yet, and
        // would otherwise hold every commit until one comes.
        QVERIFY2(standby->psql(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = ''")) &&
                     standby->psql(QStringLiteral("SELECT pg_reload_conf()")),
                 qPrintable(standby->failure()));
        signal(QStringLiteral("promoted"));
        QTest::qWait(kWorkAfterPromotionMs);
        signal(QStringLiteral("stop"));

        QStringList toldHouseholds;
        QStringList toldPersons;
        QStringList messages;
        for (const auto& workstation : workstations) {
            QVERIFY(workstation->waitForFinished(60000));
            QCOMPARE(workstation->exitCode(), 0);
            const Told told = toldOf(QString::fromUtf8(workstation->readAllStandardOutput()));
            QVERIFY2(told.failures.size() <= 1, qPrintable(told.failures.join(QLatin1Char('\n'))));
            QVERIFY2(told.recoveredAfterEachFailure, qPrintable(told.failures.join(QLatin1Char('\n'))));
            for (const QString& failure : told.failures) {
                QVERIFY2(hasChinese(failure), qPrintable(failure));
            }
            QVERIFY(!told.households.isEmpty());
            toldHouseholds << told.households;
            toldPersons << told.persons;
            messages << told.failures;
        }
        qInfo() << "households saved:" << toldHouseholds.size() << "messages:" << messages;

        Connection db = OpenDatabase();
        QCOMPARE(column(db, QStringLiteral("SELECT pg_is_in_recovery()::text")), QStringList{QStringLiteral("false")});
        const QStringList households = column(db, QStringLiteral("SELECT 户号 FROM 户口表"));
        const QStringList persons = column(db, QStringLiteral("SELECT 身份证号 FROM 人口表"));
        for (const QString& number : toldHouseholds) {
            QVERIFY2(households.contains(number), qPrintable(number));
        }
        for (const QString& id : toldPersons) {
            QVERIFY2(persons.contains(id), qPrintable(id));
        }
        // An operation the clerk was not told of is there whole or not at all.
        QCOMPARE(column(db, QStringLiteral("SELECT h.户号 FROM 户口表 h WHERE (SELECT count(*) FROM 人口表 p "
                                           "WHERE p.户号 = h.户号 AND p.与户主关系 = '户主') <> 1")),
                 QStringList{});
        const oplog::Verdict verdict = oplog::verify(db);
        QCOMPARE(verdict.outcome, oplog::Verdict::Outcome::Intact);
        // One log row for each household with its head and each member that is there, and for
        // nothing that is not.
        QCOMPARE(verdict.rows, logRowsBefore + persons.size());
    }
};

int main(int argc, char** argv) {
    huji::test::prepareEnvironment();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kWorkerVariable)) {
        return runWorkstation(qEnvironmentVariableIntValue(kWorkerVariable), qEnvironmentVariable(kDirectoryVariable));
    }
    FailoverTest testObject;
    return QTest::qExec(&testObject, argc, argv);
}

#include "tst_failover.moc"
