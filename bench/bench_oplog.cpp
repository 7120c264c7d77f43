// What the operator log costs: creating a household and correcting one, each with its log row against the
// same work with logging off, at 10^6 persons and 10^6 log rows; and the viewer's first page at that size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>

#include "registers.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/operations.h"
#include "store/oplogmodel.h"
#include "store/persons.h"
#include "store/transaction.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({10000, 10000});
    b->Args({1000000, 1000000});
}

void prepare(const benchmark::State& state) {
    bench::registerWithLog(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

store::HouseholdRecord newHousehold(int serial) {
    store::HouseholdRecord household;
    household.category = QStringLiteral("农业户口");
    household.headName = QStringLiteral("新户主");
    household.number = QStringLiteral("L-%1").arg(serial);
    household.address = QStringLiteral("新址");
    household.registrationDate = QStringLiteral("2026-12-22");
    return household;
}

store::PersonRecord newHead(int serial) {
    store::PersonRecord head;
    head.name = QStringLiteral("新户主");
    head.idNumber = QStringLiteral("LID%1").arg(serial);
    head.relation = QStringLiteral("户主");
    head.householdNumber = QStringLiteral("L-%1").arg(serial);
    return head;
}

int nextSerial() {
    static int serial = 0;
    return serial++;
}

// Runs the work with logging off, then with it, alternately, so that both meet the same disk; reports
// each one's mean and what the log adds.
void paired(benchmark::State& state, const std::function<void()>& bare, const std::function<void()>& logged) {
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTotal{};
    Clock::duration loggedTotal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bare();
        const auto t1 = Clock::now();
        logged();
        loggedTotal += Clock::now() - t1;
        bareTotal += t1 - t0;
    }
    const double bareUs =
        std::chrono::duration<double, std::micro>(bareTotal).count() / static_cast<double>(state.iterations());
    const double loggedUs =
        std::chrono::duration<double, std::micro>(loggedTotal).count() / static_cast<double>(state.iterations());
    state.counters["bare_us"] = bareUs;
    state.counters["logged_us"] = loggedUs;
    state.counters["log_cost_pct"] = 100.0 * (loggedUs / bareUs - 1.0);
}

// "创建新户": household, head and log row in one transaction, against the two inserts alone.
void BM_CreateHousehold(benchmark::State& state) {
    prepare(state);
    paired(
        state,
        [] {
            const int serial = nextSerial();
            store::Connection db = store::OpenDatabase();
            store::Transaction transaction(db);
            store::households::insert(db, newHousehold(serial));
            store::persons::insert(db, newHead(serial));
            transaction.commit();
        },
        [] {
            const int serial = nextSerial();
            store::Connection db = store::OpenDatabase();
            store::operations::createHousehold(db, bench::actor(), newHousehold(serial), newHead(serial));
        });
}
BENCHMARK(BM_CreateHousehold)->Apply(sizes)->Unit(benchmark::kMicrosecond);

store::HouseholdRecord middleHousehold(const benchmark::State& state) {
    store::HouseholdRecord shown;
    shown.number = QStringLiteral("H-%1").arg(state.range(0) / 8);
    store::Connection db = store::OpenDatabase();
    return store::households::find(db, shown.number).value_or(shown);
}

QString alternatingAddress() {
    static int n = 0;
    return QStringLiteral("改后住址%1").arg(n++ % 2);
}

// "修改户口": the row as it was, the update and its log row, against the update alone in its transaction.
void BM_ModifyHousehold(benchmark::State& state) {
    prepare(state);
    const store::HouseholdRecord shown = middleHousehold(state);
    paired(
        state,
        [&] {
            store::Connection db = store::OpenDatabase();
            store::Transaction transaction(db);
            store::households::updateCategoryAndAddress(db, shown.number, shown.headName, shown.category,
                                                        alternatingAddress());
            transaction.commit();
        },
        [&] {
            store::Connection db = store::OpenDatabase();
            store::operations::correctHousehold(db, bench::actor(), shown, shown.category, alternatingAddress());
        });
}
BENCHMARK(BM_ModifyHousehold)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// The viewer opening: its first page, newest first, unfiltered and filtered by a user and by a record.
void BM_ViewerFirstPage(benchmark::State& state) {
    prepare(state);
    store::oplog::Filter filter;
    if (state.range(2) == 1) {
        filter.user = QStringLiteral("user7");
    } else if (state.range(2) == 2) {
        filter.record = QStringLiteral("H-12");
    }
    for (auto _ : state) {
        store::OperatorLogModel model;
        model.setFilter(filter);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ViewerFirstPage)
    ->Args({1000000, 1000000, 0})
    ->Args({1000000, 1000000, 1})
    ->Args({1000000, 1000000, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
