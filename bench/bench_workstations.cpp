// Eight workstations (processes) register households on one register at once for a fixed time:
// households per second, and whether any row was lost or written twice. Every tenth attempt of each
// workstation takes a household number all of them try, so the guarded key is contended throughout.
//
//   bench_workstations [persons] [seconds]      (HUJI_BENCH_BACKEND=postgresql for the server)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <cstdio>

#include "registers.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/operations.h"
#include "store/paths.h"
#include "store/registercopy.h"

using namespace huji;

namespace {

constexpr int kWorkstations = 8;
// With 10, attempts 0, 10, 20 and so on use a shared number, and the nine between use the
// workstation's own.
constexpr int kSharedEvery = 10;
const QString kWorkerOption = QStringLiteral("--workstation");

// One workstation: registers households until the time is up; prints "registered refused failed".
int workstation(const QString& programDirectory, int index, int seconds) {
    store::setProgramDirectory(programDirectory);
    int registered = 0;
    int refused = 0;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    // The clock is read only between attempts, so the last attempt may end after the time is up.
    // The LL suffix keeps the product out of int range limits.
    for (int attempt = 0; clock.elapsed() < seconds * 1000LL; ++attempt) {
        // Attempts 0, 10 and 20 give "W-共-0", "W-共-1" and "W-共-2" in each process, whereas attempt
        // 7 of workstation 3 gives "W-3-7", which no other process forms. Both shapes keep the
        // "W-" prefix that countWritten filters on.
        const QString number = attempt % kSharedEvery == 0 ? QStringLiteral("W-共-%1").arg(attempt / kSharedEvery)
                                                           : QStringLiteral("W-%1-%2").arg(index).arg(attempt);
        try {
            // A connection is opened for each attempt, so its cost is part of the households per
            // second.
            store::Connection db = store::OpenDatabase();
            // The head's identity number is built from index and attempt, so it stays unique even
            // when the household number is shared.
            const auto taken = store::operations::createHousehold(
                db, bench::actor(), bench::newHousehold(number),
                bench::newHead(QStringLiteral("WID-%1-%2").arg(index).arg(attempt), number));
            (taken == store::operations::Refusal::None ? registered : refused) += 1;
        } catch (const store::StoreError& error) {
            // Errors go to stderr because the parent parses stdout as the three counts.
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            ++failed;
        }
    }
    std::printf("%d %d %d\n", registered, refused, failed);
    return 0;
}

struct Tally {
    qint64 registered = 0;
    qint64 refused = 0;
    qint64 failed = 0;
};

Tally runWorkstations(const QString& programDirectory, int seconds) {
    QList<QProcess*> processes;
    for (int index = 0; index < kWorkstations; ++index) {
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same executable; main reads the arguments back by position, so the order
        // here must match. start does not wait for the child to finish, which lets the eight run
        // side by side.
        process->start(QCoreApplication::applicationFilePath(),
                       {kWorkerOption, programDirectory, QString::number(index), QString::number(seconds)});
        processes << process;
    }
    Tally tally;
    for (QProcess* process : processes) {
        // -1 waits without a time limit. The children run together, so waiting for them in turn
        // does not add up their times.
        process->waitForFinished(-1);
        // "12 3 0\n" splits into "12", "3" and "0\n"; toLongLong ignores the trailing newline.
        const QStringList counts = QString::fromLatin1(process->readAllStandardOutput()).split(QLatin1Char(' '));
        tally.registered += counts.value(0).toLongLong();
        tally.refused += counts.value(1).toLongLong();
        tally.failed += counts.value(2).toLongLong();
        delete process;
    }
    return tally;
}

// Households the workstations wrote, and how many of their numbers appear more than once or have no head.
struct Found {
    qint64 households = 0;
    qint64 duplicated = 0;
    qint64 withoutHead = 0;
};

Found countWritten() {
    store::Connection db = store::OpenDatabase();
    Found found;
    QSet<QString> numbers;
    for (const QVariantList& row : store::tableRows(db, store::RegisterTable::Households)) {
        // Column 2 is taken as the household number here, and column 12 of a person's row below,
        // so both depend on the column order tableRows delivers.
        const QString number = row.value(2).toString();
        if (number.startsWith(QLatin1String("W-"))) {
            ++found.households;
            // Checked before the insert: a number found three times adds 2, so households minus
            // duplicated is the count of distinct numbers.
            found.duplicated += numbers.contains(number) ? 1 : 0;
            numbers.insert(number);
        }
    }
    QSet<QString> headed;
    for (const QVariantList& row : store::tableRows(db, store::RegisterTable::Persons)) {
        headed.insert(row.value(12).toString());
    }
    for (const QString& number : numbers) {
        found.withoutHead += headed.contains(number) ? 0 : 1;
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Comes before a register is built, so that a child works on the directory its parent passed.
    if (arguments.value(1) == kWorkerOption) {
        return workstation(arguments.value(2), arguments.value(3).toInt(), arguments.value(4).toInt());
    }
    const int persons = arguments.size() > 1 ? arguments.value(1).toInt() : 1000;
    const int seconds = arguments.size() > 2 ? arguments.value(2).toInt() : 10;
    const QString directory = bench::registerWithPersons(persons);
    const Tally tally = runWorkstations(directory, seconds);
    const Found found = countWritten();
    // With 500 registered and 503 rows of which 3 are repeats, 500 distinct numbers remain and
    // lost is 0. A number written but not reported as registered pushes the result below zero,
    // which fails the run too.
    const qint64 lost = tally.registered - (found.households - found.duplicated);
    std::printf(
        "backend=%s persons=%d workstations=%d seconds=%d registered=%lld refused=%lld failed=%lld "
        "households/s=%.1f lost=%lld duplicated=%lld without-head=%lld\n",
        bench::onServer() ? "postgresql" : "sqlite", persons, kWorkstations, seconds,
        static_cast<long long>(tally.registered), static_cast<long long>(tally.refused),
        static_cast<long long>(tally.failed), static_cast<double>(tally.registered) / seconds,
        static_cast<long long>(lost), static_cast<long long>(found.duplicated),
        static_cast<long long>(found.withoutHead));
    std::fflush(stdout);
    bench::releaseRegisters();
    // Refusals do not fail the run, since the shared numbers are meant to bring them about.
    return lost == 0 && found.duplicated == 0 && found.withoutHead == 0 && tally.failed == 0 ? 0 : 1;
}
