// The lists and the reports at register sizes of 10^3 to 10^6 persons: time to the first rows of a
// list, memory while it is scrolled through, time to the first preview page and to the whole PDF of
// a report. The Paired benchmarks run each beside a bare program doing the same work with Qt and
// SQLite alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include <malloc.h>

#include "output/listscreen.h"
#include "output/reportlayout.h"
#include "output/reportwindow.h"
#include "paired.h"
#include "registers.h"
#include "shell/fonts.h"
#include "store/paths.h"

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

// Ctrl+End in the grid, as the operator presses it: every row joins the list.
void pressControlEnd(QTableView* grid) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(grid, &press);
}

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
        pressControlEnd(gridOf(&list));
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
        const output::PaintOutcome written = output::writeReportPdf(report.renderer(), path);
        benchmark::DoNotOptimize(written);
    }
    state.counters["pdf_MiB"] = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = memoryMiB("VmHWM:");
}
BENCHMARK(BM_PersonReportWholePdf)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The bare programs -------------------------------------------------------------------------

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

const char* tableOf(int which) {
    return which == 0 ? "人口表" : "户口表";
}

// QTableView on QSqlQueryModel over the whole table, shown and painted.
void bareListFirstRows(int which) {
    BareConnection connection;
    QSqlQueryModel model;
    model.setQuery(
        QSqlQuery(QStringLiteral("SELECT * FROM %1").arg(QString::fromUtf8(tableOf(which))), connection.db()));
    QTableView view;
    view.setFont(songFont(9));
    view.setModel(&model);
    bench::showAndPaint(&view, &view);
}

// What the bare report writer knows of a report: the texts of its bands, where they go, their rows.
struct BareReport {
    output::ReportLayout layout;
    QString table;

    QStringList fieldColumns() const {
        QStringList columns;
        for (const output::ReportControl& control : layout.detail.controls) {
            columns << control.column;
        }
        return columns;
    }
    double bodyHeight(bool first) const {
        return layout.paper.height() - 2 * layout.margin - layout.pageFooter.height - layout.pageHeader.height -
               (first ? layout.reportHeader.height : 0.0);
    }
    int rowsOnPage(bool first) const {
        return static_cast<int>(std::floor((bodyHeight(first) + 1e-6) / layout.detail.height));
    }
};

BareReport bareReport(int which) {
    return which == 0 ? BareReport{output::personReportLayout(), QStringLiteral("人口表")}
                      : BareReport{output::householdReportLayout(), QStringLiteral("户口表")};
}

// Draws the texts of one band at `top` (centimetres), setting a font only when it changes.
void paintBand(QPainter& painter, const output::ReportSection& band, double left, double top, double dotsPerCm,
               const QStringList& values = {}) {
    for (int i = 0; i < band.controls.size(); ++i) {
        const output::ReportControl& control = band.controls[i];
        const QString text = values.isEmpty() ? control.text : values.value(i);
        if (text.isEmpty()) {
            continue;
        }
        if (painter.font() != control.font) {
            painter.setFont(control.font);
        }
        painter.drawText(QRectF((left + control.left) * dotsPerCm, (top + control.top) * dotsPerCm,
                                control.width * dotsPerCm, control.height * dotsPerCm),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
}

QStringList valuesOf(const QSqlQuery& rows, int columns) {
    QStringList values;
    for (int column = 0; column < columns; ++column) {
        values << rows.value(column).toString();
    }
    return values;
}

QString selectRows(const BareReport& report) {
    return QStringLiteral("SELECT %1 FROM %2").arg(report.fieldColumns().join(QStringLiteral(", ")), report.table);
}

// A bare preview of a report's first page: its rows read when it is made, painted with their headers on
// a white page-sized widget.
class BarePage : public QWidget {
  public:
    explicit BarePage(int which) : report_(bareReport(which)) {
        QSqlQuery rows(connection_.db());
        rows.setForwardOnly(true);
        rows.exec(selectRows(report_) + QStringLiteral(" LIMIT %1").arg(report_.rowsOnPage(true)));
        while (rows.next()) {
            rows_ << valuesOf(rows, static_cast<int>(report_.layout.detail.controls.size()));
        }
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize((report_.layout.paper * dotsPerCm()).toSize());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const output::ReportLayout& layout = report_.layout;
        double top = layout.margin;
        paintBand(painter, layout.reportHeader, layout.margin, top, dotsPerCm());
        top += layout.reportHeader.height;
        paintBand(painter, layout.pageHeader, layout.margin, top, dotsPerCm());
        top += layout.pageHeader.height;
        for (const QStringList& row : rows_) {
            paintBand(painter, layout.detail, layout.margin, top, dotsPerCm(), row);
            top += layout.detail.height;
        }
    }

  private:
    double dotsPerCm() const { return logicalDpiX() / 2.54; }

    BareReport report_;
    BareConnection connection_;
    QList<QStringList> rows_;
};

// Reads the rows of the first page and paints them in a shown widget.
void bareReportFirstPage(int which) {
    BarePage page(which);
    page.show();
    QPixmap shown = page.grab();
    benchmark::DoNotOptimize(shown);
}

// Writes every page with QPdfWriter, the rows read in one pass, the totals counted by two statements.
void bareReportPdf(int which, const QString& path) {
    const BareReport report = bareReport(which);
    const output::ReportLayout& layout = report.layout;
    BareConnection connection;
    QSqlQuery rows(connection.db());
    rows.setForwardOnly(true);
    rows.exec(selectRows(report));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const double dotsPerCm = writer.logicalDpiX() / 2.54;
    bool first = true;
    bool more = rows.next();
    double top = 0;
    while (true) {
        top = layout.margin;
        if (first) {
            paintBand(painter, layout.reportHeader, layout.margin, top, dotsPerCm);
            top += layout.reportHeader.height;
        }
        paintBand(painter, layout.pageHeader, layout.margin, top, dotsPerCm);
        top += layout.pageHeader.height;
        for (int n = report.rowsOnPage(first); n > 0 && more; --n, more = rows.next()) {
            paintBand(painter, layout.detail, layout.margin, top, dotsPerCm,
                      valuesOf(rows, static_cast<int>(layout.detail.controls.size())));
            top += layout.detail.height;
        }
        first = false;
        if (!more) {
            break;
        }
        writer.newPage();
    }
    const double bottom = layout.paper.height() - layout.margin - layout.pageFooter.height;
    if (top + layout.reportFooter.height > bottom + 1e-6) {
        writer.newPage();
        top = layout.margin + layout.pageHeader.height;
        paintBand(painter, layout.pageHeader, layout.margin, layout.margin, dotsPerCm);
    }
    QStringList totals;
    for (const output::ReportControl& control : layout.reportFooter.controls) {
        QSqlQuery count(connection.db());
        if (control.kind == output::ReportControl::Kind::Total) {
            count.exec(QStringLiteral("SELECT count(%1) FROM %2").arg(control.column, report.table));
            count.next();
        }
        totals << (count.isActive() ? count.value(0).toString() : control.text);
    }
    paintBand(painter, layout.reportFooter, layout.margin, top, dotsPerCm, totals);
    painter.end();
}

// ---- Paired: the program beside the bare program ----------------------------------------------

// Arg 1: which list or report; arg 2: 1 when the register changes before each opening, so that
// nothing counted at an earlier opening still holds.
void sizesAndReports(benchmark::internal::Benchmark* b) {
    for (int changed : {0, 1}) {
        for (int which : {0, 1}) {
            for (int persons : {1000, 10000, 100000, 1000000}) {
                b->Args({persons, which, changed});
            }
        }
    }
}

// Writes a change that leaves every value as it was.
std::function<void()> changeBeforeEach(const benchmark::State& state) {
    if (state.range(2) == 0) {
        return {};
    }
    return [] {
        BareConnection connection;
        QSqlQuery(QStringLiteral("UPDATE 用户表 SET 用户名 = 用户名"), connection.db());
    };
}

// Opens the person (0) or household (1) list, shown and painted as the window system shows it: the
// event loop runs until the work the showing posted (the count after the first paint) is done.
void openList(int which) {
    std::unique_ptr<QWidget> list;
    if (which == 0) {
        list = std::make_unique<output::frmplist>();
    } else {
        list = std::make_unique<output::frmhlist>();
    }
    bench::showAndPaint(list.get(), gridOf(list.get()));
}

// Arg 1: 0 the person list, 1 the household list.
void BM_ListFirstRowsPaired(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const int which = static_cast<int>(state.range(1));
    bench::comparePaired(
        state, [&] { openList(which); }, [&] { bareListFirstRows(which); }, changeBeforeEach(state));
}
BENCHMARK(BM_ListFirstRowsPaired)->Apply(sizesAndReports)->Unit(benchmark::kMillisecond)->Iterations(21);

// As above, the bare program counting the table beside its first rows, as the list counts its rows for
// the status bar.
void BM_ListFirstRowsCountedPaired(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const int which = static_cast<int>(state.range(1));
    bench::comparePaired(
        state, [&] { openList(which); },
        [&] {
            bareListFirstRows(which);
            BareConnection connection;
            QSqlQuery count(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(tableOf(which))),
                            connection.db());
            count.next();
            benchmark::DoNotOptimize(count.value(0).toInt());
        },
        changeBeforeEach(state));
}
BENCHMARK(BM_ListFirstRowsCountedPaired)->Apply(sizesAndReports)->Unit(benchmark::kMillisecond)->Iterations(21);

// The person (0) or household (1) report's window, its first rows read.
std::unique_ptr<output::ReportWindow> reportOf(int which) {
    if (which == 0) {
        return std::make_unique<output::DataReport2>();
    }
    return std::make_unique<output::DataReport1>();
}

// Arg 1: 0 the person report, 1 the household report.
void BM_ReportFirstPagePaired(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const int which = static_cast<int>(state.range(1));
    bench::comparePaired(
        state,
        [&] {
            const std::unique_ptr<output::ReportWindow> report = reportOf(which);
            report->show();
            QPixmap page = report->findChild<QWidget*>(QStringLiteral("reportPage"))->grab();
            benchmark::DoNotOptimize(page);
        },
        [&] { bareReportFirstPage(which); }, changeBeforeEach(state));
}
BENCHMARK(BM_ReportFirstPagePaired)->Apply(sizesAndReports)->Unit(benchmark::kMillisecond)->Iterations(21);

// Runs `work` and keeps in `peak` the most the process held resident while it ran, in MiB: the peak
// starts again from what is resident once the memory freed before has gone back to the system.
void measurePeak(const std::function<void()>& work, double& peak) {
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");
        clearRefs.close();
    }
    work();
    peak = std::max(peak, memoryMiB("VmHWM:"));
}

// Arg 1: 0 the person report, 1 the household report; arg 2: the painting threads (0: as many as the
// machine runs at once, 1: the pages painted one after the other as the bare writer does). Besides
// the times, the peak resident memory of each side, for a run of this benchmark alone.
void BM_ReportWholePdfPaired(benchmark::State& state) {
    bench::registerWithPersons(static_cast<int>(state.range(0)));
    const int which = static_cast<int>(state.range(1));
    const int painters = static_cast<int>(state.range(2));
    QTemporaryDir directory;
    const QString ours = directory.filePath(QStringLiteral("huji.pdf"));
    const QString bare = directory.filePath(QStringLiteral("bare.pdf"));
    double hujiPeak = 0;
    double barePeak = 0;
    bench::comparePaired(
        state,
        [&] {
            measurePeak(
                [&] {
                    const std::unique_ptr<output::ReportWindow> report = reportOf(which);
                    benchmark::DoNotOptimize(output::writeReportPdf(report->renderer(), ours, {}, painters));
                },
                hujiPeak);
        },
        [&] { measurePeak([&] { bareReportPdf(which, bare); }, barePeak); });
    state.counters["huji_MiB"] = static_cast<double>(QFile(ours).size()) / (1024.0 * 1024.0);
    state.counters["bare_MiB"] = static_cast<double>(QFile(bare).size()) / (1024.0 * 1024.0);
    state.counters["huji_peak_MiB"] = hujiPeak;
    state.counters["bare_peak_MiB"] = barePeak;
}
BENCHMARK(BM_ReportWholePdfPaired)
    ->ArgsProduct({{10000, 100000}, {0}, {1, 2, 0}})
    ->Args({100000, 1, 1})
    ->Args({100000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(BM_ReportWholePdfPaired)->ArgsProduct({{1000000}, {0}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    bench::drawOffscreen();
    QApplication app(argc, argv);
    installFonts();
    return bench::runBenchmarks(argc, argv);
}
