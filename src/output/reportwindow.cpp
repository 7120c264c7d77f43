/*
 * Shows a report page by page in a preview window and sends it to a printer or a PDF file. A
 * window keeps a row model, a renderer that refers to it and a page widget that refers to the
 * renderer; a new reading replaces model and renderer together. The first reading covers little
 * more than the first page, and the remaining rows join later, before page turns, printing and
 * export count on them. The page box holds the current page, and the page widget and buttons are
 * set from it.
 */
#include "output/reportwindow.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QSignalBlocker>

#include "aids/firstpaint.h"
#include "documents/pdffile.h"
#include "output/pageprogress.h"
#include "output/reportpdf.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/changestamp.h"
#include "ui_reportwindow.h"

namespace huji::output {

namespace {

const QList<int> kZoomPercents = {50, 75, 100, 150, 200};
// An index into kZoomPercents, whose order is also that of the zoom box's entries.
constexpr int kInitialZoom = 2;  // 100%

// A print to a file that was stopped leaves no file behind: printing to a file cannot be aborted.
void removePrintedFile(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty()) {
        QFile::remove(printer.outputFileName());
    }
}

}  // namespace

// The renderer is kept as a pointer because read() exchanges it; whoever owns it must keep it
// alive while the page can be painted.
ReportPage::ReportPage(const ReportRenderer& renderer, QWidget* parent) : QWidget(parent), renderer_(&renderer) {
    setObjectName(QStringLiteral("reportPage"));
    // The paper is painted whole, white and framed: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    showPage(0, 1.0);
}

double ReportPage::dotsPerCm() const {
    return dotsPerCmOf(*this);
}

void ReportPage::showPage(int page, double zoom) {
    page_ = page;
    zoom_ = zoom;
    const QSizeF paper = renderer_->layout().paper * dotsPerCm() * zoom_;
    // At 96 dots per inch a centimetre is about 37.8 dots, so A4's 21 cm are 794 pixels wide at
    // 100% and 1191 at 150%.
    setFixedSize(paper.toSize());
    // Turning to a page of the same size resizes nothing, so the repaint is asked for here.
    update();
}

void ReportPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle given, hence one
    // pixel less.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Scaled only after the frame, which stays one pixel wide at any zoom.
    painter.scale(zoom_, zoom_);
    try {
        renderer_->paintPage(painter, page_, dotsPerCm());
    } catch (const store::StoreError& error) {
        // A paint event cannot stop for a message box: the page says what went wrong instead.
        painter.setPen(Qt::red);
        // The rows are read before any text is drawn, so the message stands on an empty page. The
        // painter is still scaled: the unzoomed paper size fills the widget.
        painter.drawText(QRectF(QPointF(0, 0), renderer_->layout().paper * dotsPerCm()), Qt::AlignCenter,
                         error.message());
    }
}

ReportWindow::ReportWindow(ReportLayout layout, store::RegisterTable table)
    : ui_(std::make_unique<Ui::reportwindow>()), layout_(std::move(layout)), table_(table) {
    // Comes first because the page widget needs a renderer; page_ is still null during this
    // reading.
    read();

    ui_->setupUi(this);
    setWindowFlags(Qt::Window);
    setObjectName(layout_.name);
    setWindowTitle(layout_.caption);
    page_ = new ReportPage(*renderer_);
    ui_->pageArea->setWidget(page_);
    ui_->pageArea->setBackgroundRole(QPalette::Dark);
    for (int percent : kZoomPercents) {
        ui_->zoomBox->addItem(QStringLiteral("%1%").arg(percent));
    }
    ui_->zoomBox->setCurrentIndex(kInitialZoom);
    showPageCount();

    // Connected once the boxes have their first values, so that filling them turns no page;
    // showCurrentPage below does that once.
    connect(ui_->printButton, &QPushButton::clicked, this, &ReportWindow::printReport);
    connect(ui_->exportButton, &QPushButton::clicked, this, &ReportWindow::exportReport);
    connect(ui_->zoomBox, &QComboBox::currentIndexChanged, this, &ReportWindow::applyZoom);
    connect(ui_->pageBox, &QSpinBox::valueChanged, this, &ReportWindow::turnToChosenPage);
    connect(ui_->firstPage, &QPushButton::clicked, this, [this] { goToPage(0); });
    connect(ui_->previousPage, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(ui_->nextPage, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(ui_->lastPage, &QPushButton::clicked, this, [this] {
        // The page number is worked out before goToPage runs. A full first reading makes only two
        // pages, so without all rows the last of 40 would be taken for page 2.
        if (showAllRows()) {
            goToPage(renderer_->pageCount() - 1);
        }
    });
    showCurrentPage();
    if (!rows_->allRowsShown()) {
        afterFirstPaint(page_, this, [this] { showAllRows(); });
    }
}

// Gives callers the final page count; an error while reading goes to them instead of through
// runDatabaseWork.
const ReportRenderer& ReportWindow::renderer() const {
    rows_->showAllRows();
    return *renderer_;
}

bool ReportWindow::showAllRows() {
    return rows_->allRowsShown() || runDatabaseWork(this, [&] { rows_->showAllRows(); });
}

// The new model and renderer are complete before the old ones are touched: if opening the table
// throws, the window keeps showing what it had.
void ReportWindow::read() {
    // Only the columns its fields show: a report of a large table reads a fraction of each row.
    QStringList columns;
    for (const ReportControl& control : layout_.detail.controls) {
        columns << control.column;
    }
    // The first reading asks for one row more than a page holds, so a longer table already counts
    // two pages and the next-page button is enabled at once.
    std::unique_ptr<store::RegisterTableModel> rows = store::DataEnvironment1::openColumns(
        table_, columns,
        store::ModelReading{store::RowsShown::FirstPageFirst, ReportRenderer::rowsReadTogether(layout_)});
    // The page count and the buttons follow the rows as they join.
    const auto follow = [this] {
        showPageCount();
        showCurrentPage();
    };
    connect(rows.get(), &store::RegisterTableModel::allRowsJoined, this, follow);
    auto renderer = std::make_unique<ReportRenderer>(layout_, *rows);
    if (page_ != nullptr) {
        page_->setRenderer(*renderer);
    }
    // Taken before the rows: a change written while they are read shows as a change afterwards.
    readStamp_ = rows->stampWhenRead();
    // The old renderer goes before the model it refers to.
    renderer_ = std::move(renderer);
    rows_ = std::move(rows);
}

void ReportWindow::refreshIfChanged() {
    // The pages are read as they are shown; rows written or removed since the first reading would
    // mix with the rows read then and no longer match the totals.
    const std::optional<store::RegisterStamp> stamp = store::registerStamp();
    if (!stamp || stamp == readStamp_) {
        return;
    }
    // One attempt per change: a reading that fails is reported once, not again each time the
    // window comes back to the front after the message.
    readStamp_ = stamp;
    // All rows are read at once here: with only the first reading, the page box's range would
    // shrink and throw a reader on page 9 back to page 2.
    if (runDatabaseWork(this, [&] {
            read();
            rows_->showAllRows();
        })) {
        showPageCount();
        showCurrentPage();
    }
}

void ReportWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, which needs no reading.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        refreshIfChanged();
    }
}

void ReportWindow::showPageCount() {
    // A smaller range can lower the box's value, and its signal would start turnToChosenPage in
    // the middle of an update. Callers show the page themselves.
    const QSignalBlocker quiet(ui_->pageBox);
    ui_->pageBox->setRange(1, renderer_->pageCount());
    // Until the rows after the first page are counted, how many pages there are is not known yet.
    const QString count = rows_->allRowsShown() ? QString::number(renderer_->pageCount()) : QStringLiteral("…");
    ui_->pageLabel->setText(QStringLiteral("/ 共 %1 页").arg(count));
}

// Defined where Ui::reportwindow is a complete type, as deleting it requires.
ReportWindow::~ReportWindow() = default;

// The box counts pages from 1, the renderer from 0.
int ReportWindow::currentPage() const {
    return ui_->pageBox->value() - 1;
}

void ReportWindow::goToPage(int page) {
    showAllRows();
    // The changed value's signal shows the page. Going back from the first page gives -1, clamped
    // to 0, so the box stays at 1 and nothing is redrawn.
    ui_->pageBox->setValue(std::clamp(page, 0, renderer_->pageCount() - 1) + 1);
}

// The number passed is ignored: refreshing may shorten the report and lower the box's value, which
// showCurrentPage then reads afresh.
void ReportWindow::turnToChosenPage(int) {
    refreshIfChanged();
    showAllRows();
    showCurrentPage();
}

void ReportWindow::applyZoom(int) {
    showCurrentPage();
}

void ReportWindow::showCurrentPage() {
    const int zoom = kZoomPercents.value(ui_->zoomBox->currentIndex(), 100);
    page_->showPage(currentPage(), zoom / 100.0);
    // A report of one page is on its first and last page at once, which disables all four buttons.
    const bool first = currentPage() == 0;
    const bool last = currentPage() == renderer_->pageCount() - 1;
    ui_->firstPage->setEnabled(!first);
    ui_->previousPage->setEnabled(!first);
    ui_->nextPage->setEnabled(!last);
    ui_->lastPage->setEnabled(!last);
}

void ReportWindow::printReport() {
    refreshIfChanged();
    if (!showAllRows()) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // The layout's own margins are added when texts are placed, so the paper gets none here.
    printer.setPageLayout(wholePaper());
    printer.setDocName(windowTitle());
    const PrinterChoice choice = choosePrinter(this, printer, QStringLiteral("可以将报表导出为 PDF 文件。"));
    if (choice == PrinterChoice::NoPrinter) {
        // The rows are already refreshed and complete, so this skips exportReport; the check below
        // then ends the printing.
        exportPdf();
    }
    if (choice != PrinterChoice::Confirmed) {
        return;
    }
    const int count = renderer_->pageCount();
    // Zero means no page was chosen. Of 10 pages, 3 to 20 gives first 2 and last 9, and no choice
    // gives 0 and 9.
    const int first = printer.fromPage() > 0 ? std::min(printer.fromPage(), count) - 1 : 0;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), count) - 1 : count - 1;
    PageProgress progress(this, windowTitle());
    PaintOutcome outcome = PaintOutcome::Failed;
    // When reading throws, outcome stays Failed, so nothing is removed or logged below.
    runDatabaseWork(this, [&] {
        outcome = paintPages(*renderer_, printer, first, last, [&](int page, int pages) {
            if (progress.reach(page, pages)) {
                return true;
            }
            // Before the painter ends: ending it would send the pages painted so far.
            printer.abort();
            return false;
        });
    });
    if (outcome == PaintOutcome::Stopped) {
        removePrintedFile(printer);
    }
    if (outcome == PaintOutcome::Painted) {
        logOutsideWork(this, {store::oplog::kinds::kPrintReport, QString(), QString(),
                              QStringLiteral("%1，第 %2 至 %3 页，共 %4 页")
                                  .arg(windowTitle())
                                  .arg(first + 1)
                                  .arg(last + 1)
                                  .arg(last - first + 1)});
    }
}

void ReportWindow::exportReport() {
    refreshIfChanged();
    if (showAllRows()) {
        exportPdf();
    }
}

// Callers must have all rows shown, since the page count goes into the file and the log.
void ReportWindow::exportPdf() {
    const QString path = askPdfPath(this, QStringLiteral("导出为 PDF 文件"), windowTitle());
    if (path.isEmpty()) {
        return;
    }
    PageProgress progress(this, windowTitle());
    PaintOutcome outcome = PaintOutcome::Failed;
    const bool read = runDatabaseWork(this, [&] {
        // The progress callback runs on this thread even when several threads paint, so it may
        // touch widgets.
        outcome = writeReportPdf(*renderer_, path, [&](int page, int pages) { return progress.reach(page, pages); });
    });
    // After a failed reading outcome is still Failed, which would wrongly be reported as an
    // unwritable file.
    if (!read || outcome == PaintOutcome::Stopped) {
        return;
    }
    if (outcome == PaintOutcome::Failed) {
        reportUnwritable(this, path);
        return;
    }
    logOutsideWork(this, {store::oplog::kinds::kExportPdf, QString(), QString(),
                          QStringLiteral("%1，共 %2 页；文件：%3")
                              .arg(windowTitle())
                              .arg(renderer_->pageCount())
                              .arg(QDir::toNativeSeparators(path))});
}

void ReportWindow::present() {
    // A window already open stays where the user moved it.
    if (!isVisible()) {
        centreOnScreen(this);
    }
    show();
    raise();
    activateWindow();
}

// Keeps one window per report: closing deletes it, which clears the QPointer, and the next opening
// makes and reads a new one.
template <typename Report>
void ReportWindow::showReport(QPointer<Report>& window) {
    if (!window) {
        runDatabaseWork(mainMenus().window(), [&] { window = new Report(); });
        if (!window) {
            return;
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        window->refreshIfChanged();
    }
    window->present();
}

namespace {
QPointer<DataReport1> householdReport;
QPointer<DataReport2> personReport;
}  // namespace

// The base constructor already reads rows and may throw, so showReport creates the window inside
// runDatabaseWork and its pointer then stays null.
DataReport1::DataReport1() : ReportWindow(householdReportLayout(), store::RegisterTable::Households) {}
void DataReport1::open() {
    showReport(householdReport);
}

DataReport2::DataReport2() : ReportWindow(personReportLayout(), store::RegisterTable::Persons) {}
void DataReport2::open() {
    showReport(personReport);
}

}  // namespace huji::output
