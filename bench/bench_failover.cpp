// A primary with a synchronous standby, on throwaway clusters of this run's own.
//
//   bench_failover throughput [seconds] [rounds]
//     eight workstations (bench_workstations) registering on the primary, alternately with its
//     standby asynchronous and synchronous: households per second, lost and duplicated rows.
//   bench_failover first-save [rounds]
//     the primary killed, the standby promoted: how long after the promotion the first save succeeds
//     (the promotion's own time apart).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "registers.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/loganchors.h"
#include "store/operations.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/pgbackend.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "support/pgcluster.h"

using namespace huji;
using huji::test::PgCluster;

namespace {

// Names the database in the settings the store reads and in the call that creates it, so both must
// use this one constant; the throughput mode does not touch it.
const QString kDatabase = QStringLiteral("huji_failover");

// Members are destroyed in reverse order, so the standby goes before the primary it follows.
// Moving a Pair moves only the pointers: both clusters keep their addresses, which matters because
// the standby is given the primary's raw pointer.
struct Pair {
    std::unique_ptr<PgCluster> primary;
    std::unique_ptr<PgCluster> standby;
};

// Starts the primary, then a standby following it, and returns them only once the primary itself
// reports the wanted replication state. A failure on the way is printed and gives nullopt, and the
// local Pair then destroys whatever was created.
std::optional<Pair> startPair(bool synchronous) {
    Pair pair;
    PgCluster::Options first;
    first.tcp = false;
    first.settings = {
        QStringLiteral("synchronous_commit=on"),
        QStringLiteral("synchronous_standby_names=%1").arg(synchronous ? QStringLiteral("*") : QString())};
    // Durable as an office's server is, for the commit's own cost to show.
    first.settings << QStringLiteral("fsync=on");
    pair.primary = std::make_unique<PgCluster>(first);
    if (!pair.primary->start()) {
        std::fprintf(stderr, "%s\n", qPrintable(pair.primary->failure()));
        return std::nullopt;
    }
    PgCluster::Options second;
    second.tcp = false;
    second.standbyOf = pair.primary.get();
    second.settings = {QStringLiteral("fsync=on")};
    pair.standby = std::make_unique<PgCluster>(second);
    if (!pair.standby->start()) {
        std::fprintf(stderr, "%s\n", qPrintable(pair.standby->failure()));
        return std::nullopt;
    }
    const QString wanted = synchronous ? QStringLiteral("sync") : QStringLiteral("async");
    QElapsedTimer waited;
    waited.start();
    // A started standby may not be streaming yet, and until then the primary has no matching row.
    // Any answer other than exactly "sync" or "async" means another 50 ms wait, for up to about 30
    // seconds.
    while (pair.primary->psql(QStringLiteral("SELECT sync_state FROM pg_stat_replication")) != wanted) {
        if (waited.elapsed() > 30000) {
            std::fprintf(stderr, "the standby never became %s\n", qPrintable(wanted));
            return std::nullopt;
        }
        QThread::msleep(50);
    }
    return pair;
}

// bench_workstations on the primary, as libpq's variables name it; its line of figures.
QString workstationsOn(const PgCluster& primary, int seconds) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HUJI_BENCH_BACKEND"), QStringLiteral("postgresql"));
    // libpq takes a host that is a directory path as the place of a Unix socket. The port is still
    // needed, as it is part of the socket file's name.
    environment.insert(QStringLiteral("PGHOST"), primary.socketDirectory());
    environment.insert(QStringLiteral("PGPORT"), QString::number(primary.port()));
    environment.insert(QStringLiteral("PGUSER"), primary.superuser());
    run.setProcessEnvironment(environment);
    // Errors pass straight through to this program's stderr, so that the captured stdout holds the
    // figures alone.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_workstations")),
              {QStringLiteral("1000"), QString::number(seconds)});
    run.waitForFinished(-1);
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

// Each run gets a fresh pair, destroyed at the end of the inner loop, so no rows carry over. Two
// rounds give async, sync, async, sync, which spreads any drift of the machine over both modes.
int throughput(int seconds, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (const bool synchronous : {false, true}) {
            std::optional<Pair> pair = startPair(synchronous);
            if (!pair) {
                return 1;
            }
            std::printf("standby=%s %s\n", synchronous ? "sync" : "async",
                        qPrintable(workstationsOn(*pair->primary, seconds)));
            std::fflush(stdout);
        }
    }
    return 0;
}

// Registers household FS-n with head FSID-n, so n = 7 writes FS-7 and FSID-7. A store error and a
// refusal both come back as false, which lets the caller simply try again.
bool saveOne(int n) {
    try {
        store::Connection db = store::OpenDatabase();
        const QString number = QStringLiteral("FS-%1").arg(n);
        return store::operations::createHousehold(db, bench::actor(), bench::newHousehold(number),
                                                  bench::newHead(QStringLiteral("FSID-%1").arg(n), number)) ==
               store::operations::Refusal::None;
    } catch (const store::StoreError&) {
        return false;
    }
}

int firstSave(int rounds) {
    std::vector<double> afterPromotion;
    std::vector<double> promotion;
    for (int round = 0; round < rounds; ++round) {
        std::optional<Pair> pair = startPair(true);
        QTemporaryDir program;
        if (!pair || !program.isValid()) {
            return 1;
        }
        store::setProgramDirectory(program.path());
        store::RegisterSettings settings;
        settings.engine = store::RegisterSettings::Engine::Postgresql;
        // libpq tries a comma-separated list of hosts in order and applies a single port to them
        // all, so the one port below has to fit both clusters' sockets.
        settings.host = pair->primary->socketDirectory() + QLatin1Char(',') + pair->standby->socketDirectory();
        settings.port = QString::number(pair->primary->port());
        settings.dbname = kDatabase;
        settings.user = pair->primary->superuser();
        store::setRegisterSettings(settings);
        // The location comes from the settings just stored, so they must be in place first; the
        // database must then exist before the register is created in it.
        store::PgBackend::createDatabase(store::registerLocation(), kDatabase);
        store::createRegister(store::registerLocation(), store::hashPassword(QStringLiteral("admin")));
        int n = 0;
        for (; n < 50; ++n) {
            saveOne(n);
        }
        // The kept connection is the workstation's as it was when the primary died.
        pair->primary->kill();
        QElapsedTimer clock;
        clock.start();
        // ALTER SYSTEM only writes the setting down; the reload makes the running server take it
        // up. The first step to fail stops the chain.
        if (!pair->standby->promote() ||
            !pair->standby->psql(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = ''")) ||
            !pair->standby->psql(QStringLiteral("SELECT pg_reload_conf()"))) {
            std::fprintf(stderr, "%s\n", qPrintable(pair->standby->failure()));
            return 1;
        }
        // Covers the promotion and both settings statements. If this reads 900 ms and the save is
        // done at 950, the round reports 50 ms for the first save.
        const double promoted = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // Retries without a pause, so no sleep pads the figure. Each try takes a new number,
        // starting at FS-51, so it cannot clash with a row that an earlier try left behind.
        while (!saveOne(++n)) {
        }
        const double saved = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        promotion.push_back(promoted);
        afterPromotion.push_back(saved - promoted);
        std::printf("round=%d promotion_ms=%.1f first_save_after_promotion_ms=%.2f\n", round, promoted,
                    saved - promoted);
        std::fflush(stdout);
        // The temporary directory is deleted when the round ends, so the store must stop pointing
        // at it.
        store::setProgramDirectory(QString());
    }
    // The two lists are sorted separately, so the medians may come from different rounds. Five
    // rounds give index 2, the third value; an even count gives the upper of the middle two.
    std::sort(afterPromotion.begin(), afterPromotion.end());
    std::sort(promotion.begin(), promotion.end());
    std::printf("median promotion_ms=%.1f first_save_after_promotion_ms=%.2f\n", promotion[promotion.size() / 2],
                afterPromotion[afterPromotion.size() / 2]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The first-save mode writes households from this process, so the sink is replaced before
    // either mode runs.
    store::loganchors::replaceSink([](const QString&) {});
    const QStringList arguments = QCoreApplication::arguments();
    if (!PgCluster::installed()) {
        std::fprintf(stderr, "no PostgreSQL server programs\n");
        return 1;
    }
    // value() gives an empty string for a missing argument, so a call without a mode falls through
    // to the usage line and exit code 2.
    if (arguments.value(1) == QLatin1String("throughput")) {
        return throughput(arguments.value(2, QStringLiteral("8")).toInt(),
                          arguments.value(3, QStringLiteral("2")).toInt());
    }
    if (arguments.value(1) == QLatin1String("first-save")) {
        return firstSave(arguments.value(2, QStringLiteral("5")).toInt());
    }
    std::fprintf(stderr, "bench_failover throughput [seconds] [rounds] | first-save [rounds]\n");
    return 2;
}
