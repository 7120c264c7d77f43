// The person list's first rows in pinyin order of the names at 10^4 and 10^6 persons, and narrowed to
// pinyin initials, each paired with a bare baseline in the same process: a QSqlQueryModel on the
// register ordered by identity card number (a sort by number, through its index), shown in a QTableView.
// The program's own sort by number is paired with the same baseline, so the two ratios compare the
// orders. On the SQLite file the register gets its pinyin keys first, as the program's start gives them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include "paired.h"
#include "registers.h"
#include "shell/fonts.h"
#include "store/connection.h"
#include "store/dataenvironment.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/theregister.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {10000, 1000000}) {
        b->Arg(persons);
    }
}

void prepare(int persons) {
    bench::registerWithPersons(persons);
    if (!bench::onServer()) {
        store::addPinyinKeys(store::registerPath());
    }
}

void showFirstRows(QAbstractItemModel* model) {
    QTableView grid;
    grid.setModel(model);
    grid.resize(1000, 700);
    grid.show();
    QPixmap shown = grid.grab();
    benchmark::DoNotOptimize(shown);
    grid.setModel(nullptr);
}

// The list as the program opens it, then the view the operator asked for, its first rows painted.
void programList(const store::ListView& asked) {
    auto model = store::DataEnvironment1::open(store::RegisterTable::Persons);
    store::ListView view = asked;
    model->setView(view);
    showFirstRows(model.get());
}

store::ListView orderedBy(const QString& column) {
    store::ListView view;
    view.sortColumn = static_cast<int>(store::tableColumns(store::RegisterTable::Persons).indexOf(column));
    return view;
}

// The bare baseline: the table counted and its first page by identity card number, in a query model.
void bareNumberOrder() {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(store::registerBackend().driverName(), QStringLiteral("bare"));
        store::registerBackend().configure(db, store::registerLocation(), true);
        db.open();
        QSqlQuery count(QStringLiteral("SELECT count(*) FROM 人口表"), db);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
        QSqlQuery rows(db);
        rows.exec(QStringLiteral("SELECT * FROM 人口表 ORDER BY 身份证号 LIMIT 256"));
        QSqlQueryModel model;
        model.setQuery(std::move(rows));
        showFirstRows(&model);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

void BM_NameOrderFirstRows(benchmark::State& state) {
    prepare(static_cast<int>(state.range(0)));
    const store::ListView view = orderedBy(QStringLiteral("姓名"));
    bench::comparePaired(
        state, [&] { programList(view); }, bareNumberOrder);
}
BENCHMARK(BM_NameOrderFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_NumberOrderFirstRows(benchmark::State& state) {
    prepare(static_cast<int>(state.range(0)));
    const store::ListView view = orderedBy(QStringLiteral("身份证号"));
    bench::comparePaired(
        state, [&] { programList(view); }, bareNumberOrder);
}
BENCHMARK(BM_NumberOrderFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(9);

// Initials that every name of the register has ("人口…"): the widest find there is, all rows counted.
void BM_InitialsFirstRows(benchmark::State& state) {
    prepare(static_cast<int>(state.range(0)));
    store::ListView view;
    view.find = QStringLiteral("rk");
    bench::comparePaired(
        state, [&] { programList(view); }, bareNumberOrder);
}
BENCHMARK(BM_InitialsFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(9);

// The descending order's first rows, read from the other end of the same index.
void BM_NameOrderDescendingFirstRows(benchmark::State& state) {
    prepare(static_cast<int>(state.range(0)));
    store::ListView view = orderedBy(QStringLiteral("姓名"));
    view.descending = true;
    bench::comparePaired(
        state, [&] { programList(view); }, bareNumberOrder);
}
BENCHMARK(BM_NameOrderDescendingFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    bench::drawOffscreen();
    QApplication app(argc, argv);
    installFonts();
    return bench::runBenchmarks(argc, argv);
}
