// The database work of one handler at register sizes of 10^3 to 10^6 persons, the look-up paired
// with the bare SQLite C interface doing the same open, find and close.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include "paired.h"
#include "registers.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/settings.h"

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

// The same look-up on the bare C interface: open the file, find the row, read its columns, close.
bool bareIdentityLookup(const QByteArray& path, const QByteArray& id) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* lookup = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT 姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, 文化程度, 婚姻状况, "
                       "工作单位, 职业, 户号, 迁入日期, 何地迁入, 是否已迁出 FROM 人口表 WHERE 身份证号 = ?",
                       -1, &lookup, nullptr);
    sqlite3_bind_text(lookup, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
    const bool found = sqlite3_step(lookup) == SQLITE_ROW;
    for (int column = 0; found && column < sqlite3_column_count(lookup); ++column) {
        benchmark::DoNotOptimize(sqlite3_column_text(lookup, column));
    }
    sqlite3_finalize(lookup);
    sqlite3_close(db);
    return found;
}

void BM_IdentityLookupPaired(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    const QByteArray path = store::registerPath().toUtf8();
    const QByteArray bareId = id.toUtf8();
    bench::comparePaired(
        state,
        [&] {
            store::Connection db = store::OpenDatabase();
            benchmark::DoNotOptimize(store::persons::find(db, id));
        },
        [&] { benchmark::DoNotOptimize(bareIdentityLookup(path, bareId)); });
}
BENCHMARK(BM_IdentityLookupPaired)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(2001);

// On a server: the handler (its connection kept between handlers) beside bare libpq on one
// connection kept open, running the same look-up with its value bound.
void BM_IdentityLookupServerPaired(benchmark::State& state) {
    if (!bench::onServer()) {
        state.SkipWithError("a server's look-up: HUJI_BENCH_BACKEND=postgresql");
        return;
    }
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    const QByteArray bareId = id.toUtf8();
    const QByteArray conninfo = QStringLiteral("dbname=%1").arg(store::registerSettings().dbname).toUtf8();
    PGconn* bare = PQconnectdb(conninfo.constData());
    const char* values[] = {bareId.constData()};
    bench::comparePaired(
        state,
        [&] {
            store::Connection db = store::OpenDatabase();
            benchmark::DoNotOptimize(store::persons::find(db, id));
        },
        [&] {
            PGresult* found = PQexecParams(bare,
                                           "SELECT 姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, "
                                           "文化程度, 婚姻状况, 工作单位, 职业, 户号, 迁入日期, 何地迁入, 是否已迁出 "
                                           "FROM 人口表 WHERE 身份证号 = $1",
                                           1, nullptr, values, nullptr, nullptr, 0);
            for (int column = 0; PQntuples(found) > 0 && column < PQnfields(found); ++column) {
                benchmark::DoNotOptimize(PQgetvalue(found, 0, column));
            }
            PQclear(found);
        });
    PQfinish(bare);
}
BENCHMARK(BM_IdentityLookupServerPaired)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(2001);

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
    return bench::runBenchmarks(argc, argv);
}
