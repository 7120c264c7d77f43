// The lists and the person report at register sizes of 10^3 to 10^6 persons: time to the first rows
// of the person list, memory while it is scrolled through, time to the first preview page and to
// the whole PDF of the person report.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include "output/listscreen.h"
#include "output/reportwindow.h"
#include "registers.h"
#include "shell/fonts.h"

using namespace huji;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {1000, 10000, 100000, 1000000}) {
        b->Arg(persons);
    }
}

// The process's resident and peak resident memory in MiB, from /proc.
double memoryMiB(const char* field) {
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

QTableView* gridOf(QWidget* list) {
    return list->findChild<QTableView*>(QStringLiteral("DataGrid1"));
}

// Open the person list and paint it once: the operator sees its first rows.
void BM_PersonListFirstRows(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        output::frmplist list;
        list.resize(1000, 700);
        list.show();
        QPixmap shown = list.grab();
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_PersonListFirstRows)->Apply(sizes)->Unit(benchmark::kMillisecond);

// Scroll the open person list from top to bottom in 64 jumps, painting each view, then back to the top.
void BM_PersonListScrolledThrough(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const double before = memoryMiB("VmRSS:");
    double open = 0;
    for (auto _ : state) {
        output::frmplist list;
        list.resize(1000, 700);
        list.show();
        list.grab();
        QScrollBar* bar = gridOf(&list)->verticalScrollBar();
        for (int step = 0; step <= 64; ++step) {
            bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * step / 64));
            QPixmap shown = gridOf(&list)->viewport()->grab();
            benchmark::DoNotOptimize(shown);
        }
        bar->setValue(0);
        list.grab();
        open = std::max(open, memoryMiB("VmRSS:"));
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_open_MiB"] = open;
    state.counters["peak_MiB"] = memoryMiB("VmHWM:");
}
BENCHMARK(BM_PersonListScrolledThrough)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// Choose the person report: read the totals and paint the first page of its preview.
void BM_PersonReportFirstPage(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        output::DataReport2 report;
        report.show();
        QPixmap page = report.findChild<QWidget*>(QStringLiteral("reportPage"))->grab();
        benchmark::DoNotOptimize(page);
        pages = report.renderer().pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PersonReportFirstPage)->Apply(sizes)->Unit(benchmark::kMillisecond);

// Export the whole person report as a PDF file.
void BM_PersonReportWholePdf(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("persons.pdf"));
    for (auto _ : state) {
        output::DataReport2 report;
        const bool written = output::writeReportPdf(report.renderer(), path);
        benchmark::DoNotOptimize(written);
    }
    state.counters["pdf_MiB"] = QFile(path).size() / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = memoryMiB("VmHWM:");
}
BENCHMARK(BM_PersonReportWholePdf)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns about every window it cannot size; that says nothing here.
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    QApplication app(argc, argv);
    installFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
