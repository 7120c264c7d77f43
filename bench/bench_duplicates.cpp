// The possible-duplicate look-up made before a new person is written, at 10^3 to 10^6 persons,
// against the same two statements sent through a bare Qt SQL connection in the same process.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "registers.h"
#include "rules/duplicates.h"
#include "store/connection.h"
#include "store/paths.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {1000, 10000, 100000, 1000000}) {
        b->Arg(persons);
    }
}

// A newcomer with the name and birth date of the person in the middle of the register, under a new number.
store::PersonRecord newcomer(int persons) {
    const int middle = persons / 2;
    store::PersonRecord p;
    p.name = QStringLiteral("人口%1").arg(middle);
    p.idNumber = QStringLiteral("NEW%1").arg(middle);
    p.sex = QStringLiteral("男");
    p.birthDate = QStringLiteral("19800512");
    return p;
}

// What the person form does: its own connection, both look-ups, let go.
void BM_DuplicateLookupHandler(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const store::PersonRecord p = newcomer(persons);
    std::size_t found = 0;
    for (auto _ : state) {
        store::Connection db = store::OpenDatabase();
        found = rules::FindPossibleDuplicates(db, p).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_DuplicateLookupHandler)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// The baseline: the same statements on a bare QSqlDatabase, opened once per look-up as well.
void BM_DuplicateLookupBareQtSql(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const store::PersonRecord p = newcomer(persons);
    const QString name = QStringLiteral("bare-duplicates");
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(store::registerPath());
            db.open();
            QSqlQuery same(db);
            same.setForwardOnly(true);
            same.prepare(
                QStringLiteral("SELECT 姓名, 身份证号, 户号, 是否已迁出 FROM 人口表 WHERE 姓名 = ? AND 出生日期 = ? "
                               "AND 身份证号 <> ? AND (? = '' OR 性别 = ?) ORDER BY rowid LIMIT 20"));
            for (const QString& value : {p.name, p.birthDate, p.idNumber, p.sex, p.sex}) {
                same.addBindValue(value);
            }
            same.exec();
            int rows = 0;
            while (same.next()) {
                ++rows;
            }
            QSqlQuery moved(db);
            moved.setForwardOnly(true);
            moved.prepare(
                QStringLiteral("SELECT m.姓名, m.身份证号, m.户号 FROM 人迁出表 AS m WHERE m.姓名 = ? AND "
                               "m.身份证号 <> ? AND NOT EXISTS (SELECT 1 FROM 人口表 AS p WHERE p.身份证号 = "
                               "m.身份证号) ORDER BY m.rowid LIMIT 20"));
            moved.addBindValue(p.name);
            moved.addBindValue(p.idNumber);
            moved.exec();
            while (moved.next()) {
                ++rows;
            }
            benchmark::DoNotOptimize(rows);
        }
        QSqlDatabase::removeDatabase(name);
    }
}
BENCHMARK(BM_DuplicateLookupBareQtSql)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
