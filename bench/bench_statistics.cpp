// The statistics screen's figures at register sizes of 10^3 to 10^6 persons, against the bare
// baseline: the same GROUP BY statements run raw through QSqlQuery on one open connection, their
// rows only stepped through. The ratio is what the program's own reading and counting costs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "registers.h"
#include "statistics/figures.h"
#include "store/paths.h"
#include "store/statistics.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {1000, 10000, 100000, 1000000}) {
        b->Arg(persons);
    }
}

const QStringList kGroupings = {
    "SELECT 性别, COUNT(*) FROM 人口表 WHERE 是否已迁出 IS NOT '是' GROUP BY 性别",
    "SELECT 民族, COUNT(*) FROM 人口表 WHERE 是否已迁出 IS NOT '是' GROUP BY 民族",
    "SELECT 文化程度, COUNT(*) FROM 人口表 WHERE 是否已迁出 IS NOT '是' GROUP BY 文化程度",
    "SELECT 婚姻状况, COUNT(*) FROM 人口表 WHERE 是否已迁出 IS NOT '是' GROUP BY 婚姻状况",
    "SELECT 出生日期, 性别, COUNT(*) FROM 人口表 WHERE 是否已迁出 IS NOT '是' GROUP BY 出生日期, 性别",
    "SELECT 户别, COUNT(*) FROM 户口表 WHERE 是否已迁出 IS NOT '是' GROUP BY 户别",
    "SELECT 迁入日期, COUNT(*) FROM 人口表 WHERE 迁入日期 > '' GROUP BY 迁入日期",
    "SELECT 迁入日期, COUNT(*) FROM 户口表 WHERE 迁入日期 > '' GROUP BY 迁入日期",
    "SELECT 迁出日期, COUNT(*) FROM 人迁出表 WHERE 迁出日期 > '' GROUP BY 迁出日期",
    "SELECT 迁出日期, COUNT(*) FROM 户迁出表 WHERE 迁出日期 > '' GROUP BY 迁出日期",
    "SELECT 登记日期, COUNT(*) FROM 户口表 WHERE 登记日期 > '' GROUP BY 登记日期",
};

// Runs every grouping on a connection of its own, kept open across the iterations.
void runBare(benchmark::State& state, const QString& path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        for (auto _ : state) {
            for (const QString& statement : kGroupings) {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                query.exec(statement);
                qint64 rows = 0;
                while (query.next()) {
                    ++rows;
                }
                benchmark::DoNotOptimize(rows);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

// Everything the screen works out on opening: one connection, every grouping, every figure.
void BM_StatisticsFigures(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const QDate today(2026, 12, 22);
    for (auto _ : state) {
        const statistics::RegisterCounts counts = statistics::readRegisterCounts();
        benchmark::DoNotOptimize(statistics::allFigures(counts, today, today.year()));
    }
}
BENCHMARK(BM_StatisticsFigures)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_StatisticsBareBaseline(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    runBare(state, store::registerPath());
}
BENCHMARK(BM_StatisticsBareBaseline)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The bare groupings on a copy without the statistics indexes: what the indexes save.
void BM_StatisticsBareWithoutIndexes(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const QString copy = store::registerPath() + QStringLiteral(".noindex");
    QFile::remove(copy);
    QFile::copy(store::registerPath(), copy);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        db.setDatabaseName(copy);
        db.open();
        for (const QString& statement : store::statistics::indexStatements()) {
            QSqlQuery(db).exec(QStringLiteral("DROP INDEX ") + statement.section(QLatin1Char(' '), 2, 2));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    runBare(state, copy);
    QFile::remove(copy);
}
BENCHMARK(BM_StatisticsBareWithoutIndexes)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
