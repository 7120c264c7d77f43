// Finding and exporting in the lists at 10^4 and 10^6 persons, each beside a bare baseline in the same
// process: a QSqlQueryModel on the same statement shown in a QTableView, and a plain loop over a query
// writing the same CSV lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include "output/listexport.h"
#include "registers.h"
#include "shell/fonts.h"
#include "store/dataenvironment.h"
#include "store/paths.h"

using namespace huji;

namespace {

// Passed to Apply, so that each registration below runs once per size and reads that size back as
// state.range(0).
void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {10000, 1000000}) {
        b->Arg(persons);
    }
}

// Shared by both find benchmarks, so that the list and its baseline narrow to the same persons.
const QString kPrefix = QStringLiteral("ID5432");

// The list narrowed to an identity card number prefix, its first rows painted.
void BM_FindPrefixFirstRows(benchmark::State& state) {
    // Stands before the loop, so preparing the register is not timed.
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Opened inside the loop, so every iteration also pays for opening the list.
        auto model = store::DataEnvironment1::open(store::RegisterTable::Persons);
        store::ListView view;
        view.find = kPrefix;
        // Set before the grid gets the model, so the grid's first layout already sees the narrowed
        // list.
        model->setView(view);
        QTableView grid;
        grid.setModel(model.get());
        grid.resize(1000, 700);
        grid.show();
        // grab() paints the widget synchronously, so the first rows are drawn without an event
        // loop running.
        QPixmap shown = grid.grab();
        benchmark::DoNotOptimize(shown);
        // A view does not own its model; this detaches the grid while the model is still alive.
        grid.setModel(nullptr);
    }
}
BENCHMARK(BM_FindPrefixFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The bare baseline: a query model on the same range and count.
void BM_BareFindPrefixFirstRows(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        {
            // The inner block makes every query, model and handle on this connection go before
            // removeDatabase, which needs the name out of use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
            db.setDatabaseName(store::registerPath());
            db.open();
            QSqlQuery count(db);
            count.prepare(QStringLiteral("SELECT count(*) FROM 人口表 WHERE 身份证号 >= ? AND 身份证号 < ?"));
            count.addBindValue(kPrefix);
            // Appending the highest code point turns the prefix into a half-open range: in code
            // point order ID54321 falls inside it and ID5433 outside.
            count.addBindValue(kPrefix + QString::fromUcs4(U"\U0010FFFF"));
            count.exec();
            count.next();
            benchmark::DoNotOptimize(count.value(0));
            QSqlQuery rows(db);
            // The limit caps the rows the model can hold at 256, so the full number of matches
            // comes only from the count above.
            rows.prepare(QStringLiteral("SELECT * FROM 人口表 WHERE 身份证号 >= ? AND 身份证号 < ? LIMIT 256"));
            rows.addBindValue(kPrefix);
            rows.addBindValue(kPrefix + QString::fromUcs4(U"\U0010FFFF"));
            rows.exec();
            QSqlQueryModel model;
            // The query was left scrollable because QSqlQueryModel does not accept forward-only
            // queries.
            model.setQuery(std::move(rows));
            QTableView grid;
            grid.setModel(&model);
            grid.resize(1000, 700);
            grid.show();
            QPixmap shown = grid.grab();
            benchmark::DoNotOptimize(shown);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    }
}
BENCHMARK(BM_BareFindPrefixFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The whole person list to CSV, as "导出" writes it.
void BM_ExportCsv(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.csv"));
    for (auto _ : state) {
        auto model = store::DataEnvironment1::open(store::RegisterTable::Persons);
        const bool written = output::exportList(nullptr, *model, QStringLiteral("人口列表"), path, {});
        benchmark::DoNotOptimize(written);
    }
    // Read while the temporary folder still exists, since its destructor deletes the file; 3145728
    // bytes report as 3.
    state.counters["csv_MiB"] = QFile(path).size() / (1024.0 * 1024.0);
}
// One fixed iteration stops the library from repeating a whole export to fill its minimum time.
BENCHMARK(BM_ExportCsv)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The bare baseline: one query, every value joined with commas, written through one QFile.
void BM_BareCsv(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
            db.setDatabaseName(store::registerPath());
            db.open();
            QSqlQuery rows(db);
            // Rows are read once in order, so Qt need not keep the earlier ones.
            rows.setForwardOnly(true);
            rows.exec(QStringLiteral("SELECT * FROM 人口表"));
            QFile file(folder.filePath(QStringLiteral("bare.csv")));
            file.open(QIODevice::WriteOnly);
            // Must match the number of columns SELECT * yields, as the loop reads values by
            // position.
            const int columns = 16;
            while (rows.next()) {
                QByteArray line;
                for (int column = 0; column < columns; ++column) {
                    // The comma goes before every value but the first, so 16 values get 15 commas
                    // and none trails.
                    if (column > 0) {
                        line += ',';
                    }
                    line += rows.value(column).toString().toUtf8();
                }
                line += "\r\n";
                file.write(line);
            }
        }
        // By now the block has closed the file and released the query, so flushing is timed too
        // and the name can be added again.
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    }
}
BENCHMARK(BM_BareCsv)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Comes before QApplication, which picks its platform plugin while being constructed.
    bench::drawOffscreen();
    QApplication app(argc, argv);
    // Fonts in Qt need a living application object, so this follows its construction.
    installFonts();
    return bench::runBenchmarks(argc, argv);
}
