// The program's copies of the SQLite register (the automatic copy, the backup screen's) paired with
// a bare program that copies the same file with SQLite's online backup in one step; and how long a
// clerk's change waits while a copy runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "admin/backupcopy.h"
#include "paired.h"
#include "registers.h"
#include "store/backups.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/loganchors.h"
#include "store/paths.h"
#include "store/transaction.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000);
    b->Arg(1000000);
}

QString copiesFolder() {
    return store::dataDirectory() + QStringLiteral("/bench-copies");
}

void emptyCopiesFolder() {
    QDir(copiesFolder()).removeRecursively();
    QDir().mkpath(copiesFolder());
}

// What a competent engineer writes with SQLite alone: open both files, one backup step, close.
void bareBackup(const QString& source, const QString& destination) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(destination).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup != nullptr) {
        benchmark::DoNotOptimize(sqlite3_backup_step(backup, -1));
        sqlite3_backup_finish(backup);
    }
    sqlite3_close(to);
    sqlite3_close(from);
}

// The anchors of the copies go nowhere: the machine's journal is not the benchmark's to fill.
struct QuietAnchors {
    QuietAnchors() {
        store::loganchors::replaceSink([](const QString&) {});
    }
    ~QuietAnchors() { store::loganchors::replaceSink({}); }
};

// The daily copy (as the copies before a clearing and before a restore are made).
void BM_AutomaticCopy(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const QuietAnchors quiet;
    const QString source = store::registerPath();
    const QDateTime at(QDate(2026, 12, 22), QTime(8, 0));
    bench::comparePaired(
        state, [&] { store::backups::writeCopy(source, copiesFolder(), store::backups::Kind::Daily, at); },
        [&] { bareBackup(source, copiesFolder() + QStringLiteral("/bare.mdb")); }, emptyCopiesFolder);
    emptyCopiesFolder();
}
BENCHMARK(BM_AutomaticCopy)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(11);

// The backup screen's copy of the register to a file the clerk names.
void BM_BackupScreenCopy(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const QuietAnchors quiet;
    const QString source = store::registerPath();
    bench::comparePaired(
        state,
        [&] { benchmark::DoNotOptimize(admin::backupCopy(source, copiesFolder() + QStringLiteral("/备份.mdb"))); },
        [&] { bareBackup(source, copiesFolder() + QStringLiteral("/bare.mdb")); }, emptyCopiesFolder);
    emptyCopiesFolder();
}
BENCHMARK(BM_BackupScreenCopy)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(11);

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A clerk correcting a household over and over while the automatic copy runs: how long each change
// takes from its start to its commit, during copies and, for comparison, with no copy running.
void BM_ClerkWaitDuringCopy(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const QuietAnchors quiet;
    const QString source = store::registerPath();
    const QString number = QStringLiteral("H-%1").arg(state.range(0) / 8);
    std::atomic<bool> copying = false;
    std::atomic<bool> stop = false;
    std::vector<double> during;
    std::vector<double> idle;
    std::thread clerk([&] {
        store::Connection db = store::OpenDatabase();
        const std::optional<store::HouseholdRecord> shown = store::households::find(db, number);
        for (int n = 0; !stop && shown; ++n) {
            const bool measuredDuring = copying;
            QElapsedTimer timer;
            timer.start();
            store::Transaction transaction(db);
            store::households::updateCategoryAndAddress(db, shown->number, shown->headName, shown->category,
                                                        QStringLiteral("改后住址%1").arg(n % 2));
            transaction.commit();
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            (measuredDuring && copying ? during : idle).push_back(ms);
            // A busy clerk's pace, not a loop's.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<double> copies;
    for (auto _ : state) {
        emptyCopiesFolder();
        QElapsedTimer timer;
        timer.start();
        copying = true;
        store::backups::writeCopy(source, copiesFolder(), store::backups::Kind::Daily, QDateTime::currentDateTime());
        copying = false;
        copies.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // The clerk also works between copies.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop = true;
    clerk.join();
    emptyCopiesFolder();
    state.counters["copy_ms"] = median(copies);
    state.counters["changes_during"] = static_cast<double>(during.size());
    state.counters["wait_median_ms"] = median(during);
    state.counters["wait_max_ms"] = during.empty() ? 0 : *std::max_element(during.begin(), during.end());
    state.counters["idle_median_ms"] = median(idle);
}
BENCHMARK(BM_ClerkWaitDuringCopy)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(11)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
