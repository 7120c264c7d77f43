// The database work of one handler at register sizes of 10^3 to 10^6 persons.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "registers.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/persons.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {1000, 10000, 100000, 1000000}) {
        b->Arg(persons);
    }
}

// OpenDatabase, look up one identity card number, let go: what a verification screen does.
void BM_IdentityLookupHandler(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    for (auto _ : state) {
        store::Connection db = store::OpenDatabase();
        auto found = store::persons::find(db, id);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_IdentityLookupHandler)->Apply(sizes)->Unit(benchmark::kMicrosecond);

void BM_IdentityLookupOpenConnection(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    store::Connection db = store::OpenDatabase();
    for (auto _ : state) {
        auto found = store::persons::find(db, id);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_IdentityLookupOpenConnection)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// "创建新户": the household and its head in one transaction, on a connection of its own.
void BM_CreateHouseholdWithHead(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    static int serial = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("B-%1").arg(serial);
        const QString id = QStringLiteral("BID%1").arg(serial++);
        store::HouseholdRecord household;
        household.category = QStringLiteral("农业户口");
        household.headName = QStringLiteral("新户主");
        household.number = number;
        household.address = QStringLiteral("新址");
        household.registrationDate = QStringLiteral("2026-12-22");
        store::PersonRecord head;
        head.name = QStringLiteral("新户主");
        head.idNumber = id;
        head.relation = QStringLiteral("户主");
        head.householdNumber = number;
        store::Connection db = store::OpenDatabase();
        store::operations::createHousehold(db, bench::actor(), household, head);
    }
}
BENCHMARK(BM_CreateHouseholdWithHead)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
