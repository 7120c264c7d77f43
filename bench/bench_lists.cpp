// Finding, opening and exporting the lists at 10^3 to 10^6 persons, each beside a bare baseline in the
// same process: a QSqlQueryModel on the same statement shown in a QTableView, and a plain loop over a
// query writing the same CSV. The paired ones alternate program and bare once each per iteration.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <vector>

#include "output/listexport.h"
#include "output/listscreen.h"
#include "paired.h"
#include "registers.h"
#include "shell/fonts.h"
#include "store/dataenvironment.h"
#include "store/paths.h"
#include "store/schema.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {1000, 10000, 1000000}) {
        b->Arg(persons);
    }
}

// Shared by both find benchmarks, so that the list and its baseline narrow to the same persons.
const QString kPrefix = QStringLiteral("ID5432");

// A connection of the bare programs' own, open for the work of one call.
class BareConnection {
  public:
    BareConnection() {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(store::registerPath());
        db.open();
    }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;
    ~BareConnection() {
        QSqlDatabase::database(QStringLiteral("bare"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    }
    QSqlDatabase db() const { return QSqlDatabase::database(QStringLiteral("bare"), false); }
};

// ---- Memory -----------------------------------------------------------------------------------

double statusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// How far above the resident memory at its start one piece of work took the process: the kernel's
// peak mark is set back to the present before it (Linux 4.0 and later).
class PeakGrowth {
  public:
    std::function<void()> around(const std::function<void()>& work) {
        return [this, work] {
            QFile marks(QStringLiteral("/proc/self/clear_refs"));
            if (marks.open(QIODevice::WriteOnly)) {
                marks.write("5");
            }
            // Memory freed by earlier work goes back to the system first, or the peak would hide in it.
            malloc_trim(0);
            const double before = statusMiB("VmRSS:");
            work();
            growths_.push_back(statusMiB("VmHWM:") - before);
        };
    }
    double medianMiB() const { return median(growths_); }

  private:
    std::vector<double> growths_;
};

// ---- Finding ----------------------------------------------------------------------------------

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
        BareConnection connection;
        QSqlQuery count(connection.db());
        count.prepare(QStringLiteral("SELECT count(*) FROM 人口表 WHERE 身份证号 >= ? AND 身份证号 < ?"));
        count.addBindValue(kPrefix);
        count.addBindValue(kPrefix + QString::fromUcs4(U"\U0010FFFF"));
        count.exec();
        count.next();
        benchmark::DoNotOptimize(count.value(0));
        QSqlQuery rows(connection.db());
        rows.prepare(QStringLiteral("SELECT * FROM 人口表 WHERE 身份证号 >= ? AND 身份证号 < ? LIMIT 256"));
        rows.addBindValue(kPrefix);
        rows.addBindValue(kPrefix + QString::fromUcs4(U"\U0010FFFF"));
        rows.exec();
        QSqlQueryModel model;
        model.setQuery(std::move(rows));
        QTableView grid;
        grid.setModel(&model);
        grid.resize(1000, 700);
        grid.show();
        QPixmap shown = grid.grab();
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_BareFindPrefixFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond);

// ---- The person list's first rows -------------------------------------------------------------

void programFirstRows() {
    output::frmplist list;
    bench::showAndPaint(&list, list.findChild<QTableView*>(QStringLiteral("DataGrid1")));
}

// The bare program: the same columns of the same table in a query model, in a grid of the same font.
void bareFirstRows() {
    BareConnection connection;
    QSqlQueryModel model;
    model.setQuery(QSqlQuery(QStringLiteral("SELECT %1 FROM 人口表")
                                 .arg(store::tableColumns(store::RegisterTable::Persons).join(QStringLiteral(", "))),
                             connection.db()));
    QTableView grid;
    grid.setFont(songFont(9));
    grid.setModel(&model);
    bench::showAndPaint(&grid, &grid);
}

void BM_PersonListFirstRowsPaired(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    bench::comparePaired(state, programFirstRows, bareFirstRows);
}
BENCHMARK(BM_PersonListFirstRowsPaired)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(21);

// ---- CSV --------------------------------------------------------------------------------------

// A text as a CSV field, as a competent program quotes it: in quotes when it holds a comma, a quote or
// a line break, behind a ' when it begins as a formula would.
void appendBareField(QByteArray& line, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const bool formula = !utf8.isEmpty() && std::strchr("=+-@\t\r", utf8.front()) != nullptr;
    bool quoted = formula;
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        line += utf8;
        return;
    }
    line += formula ? "\"'" : "\"";
    for (const char c : utf8) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

// The bare program: one query in the list's order, each row one line through one QFile.
void bareCsv(const QString& path) {
    const QStringList columns = store::tableColumns(store::RegisterTable::Persons);
    BareConnection connection;
    QSqlQuery rows(connection.db());
    rows.setForwardOnly(true);
    rows.exec(QStringLiteral("SELECT %1 FROM 人口表 ORDER BY rowid").arg(columns.join(QStringLiteral(", "))));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray line("\xEF\xBB\xBF");
    for (int column = 0; column < columns.size(); ++column) {
        if (column > 0) {
            line += ',';
        }
        appendBareField(line, columns[column]);
    }
    line += "\r\n";
    file.write(line);
    while (rows.next()) {
        line.clear();
        for (int column = 0; column < columns.size(); ++column) {
            if (column > 0) {
                line += ',';
            }
            appendBareField(line, rows.value(column).toString());
        }
        line += "\r\n";
        file.write(line);
    }
}

// The whole person list to CSV, as "导出" writes it from a list just opened.
void programCsv(const QString& path) {
    auto model = store::DataEnvironment1::open(store::RegisterTable::Persons);
    const bool written = output::exportList(nullptr, *model, QStringLiteral("人口列表"), path, {});
    benchmark::DoNotOptimize(written);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_ExportCsvPaired(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString programPath = folder.filePath(QStringLiteral("list.csv"));
    const QString barePath = folder.filePath(QStringLiteral("bare.csv"));
    PeakGrowth programPeak;
    PeakGrowth barePeak;
    bench::comparePaired(state, programPeak.around([&] { programCsv(programPath); }),
                         barePeak.around([&] { bareCsv(barePath); }));
    state.counters["huji_peak_MiB"] = programPeak.medianMiB();
    state.counters["bare_peak_MiB"] = barePeak.medianMiB();
    state.counters["csv_MiB"] = static_cast<double>(QFile(programPath).size()) / (1024.0 * 1024.0);
    // Both sides must have written the same file, or the figure compares different work.
    if (contentOf(programPath) != contentOf(barePath)) {
        state.SkipWithError("the two CSV files differ");
    }
}
BENCHMARK(BM_ExportCsvPaired)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Comes before QApplication, which picks its platform plugin while being constructed.
    bench::drawOffscreen();
    QApplication app(argc, argv);
    // Fonts in Qt need a living application object, so this follows its construction.
    installFonts();
    return bench::runBenchmarks(argc, argv);
}
