// A workstation that dies in the middle of a save (power cut, killed process) never keeps the office
// out: the next start reaches the login, and the register holds every save that was reported done and
// nothing of the one cut short.
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <cstdio>

#include "app/launch.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/operations.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// The same program plays both parts: main() becomes an endless writer when an environment variable
// is set, and otherwise runs the test that starts such writers and kills them. Writer and test
// share one register directory, and the writer reports each finished save on its standard output.
// After each kill the test launches the program on that register and compares its rows with the
// reports of all rounds so far.
constexpr int kKills = 30;
// Being set is what selects the writer's part, and the value is the round number. The first round
// passes 0, so the test has to be for presence and not for a value other than zero.
const char* const kWriterVariable = "HUJI_CRASH_WRITER";

// Registers households with their heads and adds members, one operation after another, and says
// "done <household>" or "added <id>" once each has been committed.
int runWriter(const QString& programDirectory, int round) {
    store::setProgramDirectory(programDirectory);
    store::Connection db = store::OpenDatabase();
    // The loop has no end of its own; the writer runs until it is killed or a save throws.
    for (int n = 0;; ++n) {
        // Round 3, step 7 gives household K3-7, head KH3-7 and member KM3-7. The round keeps the
        // names apart, since all rounds write to the same register.
        const QString number = QStringLiteral("K%1-%2").arg(round).arg(n);
        const QString head = QStringLiteral("KH%1-%2").arg(round).arg(n);
        const QString member = QStringLiteral("KM%1-%2").arg(round).arg(n);
        store::operations::createHousehold(db, actor(), household(number, head), person(head, head, number));
        std::printf("done %s\n", qPrintable(number));
        // Output to a pipe is held in a buffer, and a killed process loses what is still there.
        // Flushing after each save keeps finished saves from going unreported.
        std::fflush(stdout);
        store::operations::addPerson(db, actor(), person(member, member, number, QStringLiteral("子")), false, false);
        std::printf("added %s\n", qPrintable(member));
        std::fflush(stdout);
    }
}

}  // namespace

class CrashTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void killedWriterNeverKeepsTheOfficeOut() {
        if (RegisterFixture::onServer()) {
            QSKIP("a writer's journal is the SQLite register's; the server keeps its own");
        }
        // Both sets live outside the loop, so each round also checks that the saves of earlier
        // rounds have survived the later kills.
        QSet<QString> households;
        QSet<QString> persons;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess writer;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWriterVariable), QString::number(kill));
            environment.insert(QStringLiteral("HUJI_CRASH_DIRECTORY"), fixture->programDirectory());
            writer.setProcessEnvironment(environment);
            writer.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(writer.waitForStarted());
            // Into its work first, so that the kill falls among its saves.
            QVERIFY(writer.waitForReadyRead(30000));
            QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(5, 120)));
            writer.kill();
            QVERIFY(writer.waitForFinished());
            for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 2) {
                    (words[0] == "done" ? households : persons).insert(QString::fromLatin1(words[1]));
                    if (words[0] == "done") {
                        // A household and its head are saved in one operation with one report, so
                        // the head's id is worked out from it: "done K3-7" loses its K and becomes
                        // KH3-7.
                        persons.insert(QStringLiteral("KH") + QString::fromLatin1(words[1]).mid(1));
                    }
                }
            }

            QVERIFY2(launch(), qPrintable(fixture->lastMessage().text));
            QVERIFY2(fixture->messages().isEmpty(), qPrintable(fixture->lastMessage().text));
            QWidget* login = screen(QStringLiteral("frmdl"));
            QVERIFY(login != nullptr);
            // Closes this round's login, so that the next round's look-up cannot find the old
            // window.
            delete login;

            QSet<QString> registered;
            for (const QStringList& h : fixture->rows(store::RegisterTable::Households)) {
                registered.insert(h[2]);
            }
            QSet<QString> present;
            QSet<QString> heads;
            for (const QStringList& p : fixture->rows(store::RegisterTable::Persons)) {
                present.insert(p[1]);
                QVERIFY2(registered.contains(p[12]), qPrintable(p[1]));
                if (p[2] == QStringLiteral("户主")) {
                    heads.insert(p[12]);
                }
            }
            // Everything reported done is there; a household is never there without its head.
            QVERIFY(registered.contains(households));
            // Contained, not equal: the kill may fall after a save was committed but before its
            // line was printed, so the register may hold more than was reported.
            QVERIFY(present.contains(persons));
            QCOMPARE(heads, registered);
        }
        qInfo() << "households committed before the kills:" << households.size();
    }
};

int main(int argc, char** argv) {
    huji::test::prepareEnvironment();
    QApplication app(argc, argv);
    // Decided before any test set-up, so a writer goes straight to its saves and never starts the
    // tests, which would start writers in turn.
    if (qEnvironmentVariableIsSet(kWriterVariable)) {
        return runWriter(qEnvironmentVariable("HUJI_CRASH_DIRECTORY"), qEnvironmentVariableIntValue(kWriterVariable));
    }
    app.setAttribute(Qt::AA_Use96Dpi, true);
    huji::installFonts();
    CrashTest testObject;
    return QTest::qExec(&testObject, argc, argv);
}

#include "tst_crash.moc"
