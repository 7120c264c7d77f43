/*
 * Runs the statistics screen: it reads the register's counts once on opening, shows one page per
 * figure, and exports or prints what the pages hold. Choosing a year recalculates the moves from
 * the counts already read. Exports take their data from the pages, so they carry the year on show.
 * PDF and printer share one drawing routine and one page layout. An export is logged only after
 * its file has been written.
 */
#include "statistics/frmtongji.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>

#include "documents/pdffile.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "statistics/figurepage.h"
#include "ui_frmtongji.h"

namespace huji::statistics {

namespace {

// The pages' names, in the order allFigures gives the figures.
const QStringList kPageNames = {QStringLiteral("xingbie"), QStringLiteral("minzu"),    QStringLiteral("wenhua"),
                                QStringLiteral("hunyin"),  QStringLiteral("nianling"), QStringLiteral("hubie"),
                                QStringLiteral("qianyi")};
constexpr int kProgressDelayMs = 500;
constexpr double kSheetMarginMm = 15;

QPageLayout sheetLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(kSheetMarginMm, kSheetMarginMm, kSheetMarginMm, kSheetMarginMm),
                       QPageLayout::Millimeter);
}

}  // namespace

// The order matters: the years come from the counts, and the figures need both the counts and a
// selected year. The signals are connected last, so filling the year list does not set off
// yearChosen.
frmtongji::frmtongji() : ui(std::make_unique<Ui::frmtongji>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmtongji"));
    setWindowTitle(QStringLiteral("人口统计"));
    // Taken once, so ages and the preselected year rest on the same day for as long as the screen
    // is open.
    today_ = seams().now().date();
    for (const QString& name : kPageNames) {
        auto* page = new FigurePage(name, figureTabs());
        pages_ << page;
        // The tab stays untitled until showFigures gives it the figure's caption.
        figureTabs()->addTab(page, QString());
    }
    read();
    fillYears();
    showFigures();
    connect(yearCombo(), &QComboBox::currentIndexChanged, this, &frmtongji::yearChosen);
    connect(closeButton(), &QPushButton::clicked, this, &frmtongji::closeClicked);
    connect(csvButton(), &QPushButton::clicked, this, &frmtongji::csvClicked);
    connect(excelButton(), &QPushButton::clicked, this, &frmtongji::excelClicked);
    connect(pdfButton(), &QPushButton::clicked, this, &frmtongji::pdfClicked);
    connect(pictureButton(), &QPushButton::clicked, this, &frmtongji::pictureClicked);
    connect(printButton(), &QPushButton::clicked, this, &frmtongji::printClicked);
}

// Defined here because unique_ptr needs the complete Ui::frmtongji to delete it.
frmtongji::~frmtongji() = default;

QComboBox* frmtongji::yearCombo() const {
    return ui->Combo1;
}
QTabWidget* frmtongji::figureTabs() const {
    return ui->TabStrip1;
}
QPushButton* frmtongji::closeButton() const {
    return ui->Command1;
}
QPushButton* frmtongji::csvButton() const {
    return ui->Command2;
}
QPushButton* frmtongji::excelButton() const {
    return ui->Command3;
}
QPushButton* frmtongji::pdfButton() const {
    return ui->Command4;
}
QPushButton* frmtongji::pictureButton() const {
    return ui->Command5;
}
QPushButton* frmtongji::printButton() const {
    return ui->Command6;
}

void frmtongji::open() {
    showMaximisedScreen(new frmtongji());
}

void frmtongji::read() {
    // Counting a large register takes a moment; past half a second the operator sees how far it is.
    QProgressDialog progress(QStringLiteral("正在统计……"), QString(), 0, 1, mainMenus().window());
    progress.setWindowTitle(QStringLiteral("人口统计"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    // Starts the dialog's clock for the minimum duration.
    progress.setValue(0);
    // When the register cannot be read the operator is told, and the figures show nothing counted.
    runDatabaseWork(this, [&] {
        // The assignment happens only when every count has been read; a failure halfway leaves
        // counts_ as it was, without partial results.
        counts_ = readRegisterCounts([&](int done, int steps) {
            // The maximum goes first: with the initial 1, the first step would already count as
            // the end and reset the dialog.
            progress.setMaximum(steps);
            progress.setValue(done);
        });
    });
}

void frmtongji::fillYears() {
    QList<int> years = moveYears(counts_.moves);
    // The current year is offered even without moves, so findData below always finds it. Moves in
    // 2019 and 2024 with today in 2026 give 2019, 2024 and 2026, with 2026 selected.
    if (!years.contains(today_.year())) {
        years << today_.year();
        std::sort(years.begin(), years.end());
    }
    for (const int year : years) {
        yearCombo()->addItem(QString::number(year), year);
    }
    yearCombo()->setCurrentIndex(yearCombo()->findData(today_.year()));
}

void frmtongji::showFigures() {
    // Figures and pages are matched by index alone, so allFigures must return at least as many
    // figures as kPageNames has names, in the same order.
    const QList<Figure> figures = allFigures(counts_, today_, yearCombo()->currentData().toInt());
    for (int index = 0; index < pages_.size(); ++index) {
        pages_[index]->setFigure(figures[index]);
        figureTabs()->setTabText(index, figures[index].caption);
    }
}

// Only the moves depend on the year, and their page is the last one, so the others are left alone.
void frmtongji::yearChosen(int index) {
    pages_.last()->setFigure(moveFigure(counts_.moves, yearCombo()->itemData(index).toInt()));
}

// With no current tab the index is -1, and value() then falls back to the first page. That
// fallback is evaluated on every call, so pages_ must not be empty.
FigurePage* frmtongji::currentPage() const {
    return pages_.value(figureTabs()->currentIndex(), pages_.first());
}

QList<tableexport::Table> frmtongji::tables() const {
    QList<tableexport::Table> result;
    for (const FigurePage* page : pages_) {
        result << page->figure().table();
    }
    return result;
}

// Window title and caption of the current page, such as "人口统计-年龄"; it serves as file name,
// document title and log text.
QString frmtongji::offeredName() const {
    return windowTitle() + QStringLiteral("-") + currentPage()->figure().caption;
}

void frmtongji::closeClicked() {
    leaveToIdle(this);
}

void frmtongji::csvClicked() {
    const QString path = askSavePath(this, QStringLiteral("导出为 CSV 文件"), offeredName(), QStringLiteral(".csv"),
                                     QStringLiteral("CSV 文件 (*.csv)"));
    // An empty path ends the export with nothing written and nothing logged.
    if (path.isEmpty()) {
        return;
    }
    if (!tableexport::writeCsv(path, currentPage()->figure().table())) {
        reportUnwritable(this, path);
        return;
    }
    logExport(store::oplog::kinds::kExport, offeredName(), path);
}

// Writes the figures of all pages into one workbook, so it is named after the window alone and not
// after the current page.
void frmtongji::excelClicked() {
    const QString path = askSavePath(this, QStringLiteral("导出为 Excel 文件"), windowTitle(), QStringLiteral(".xlsx"),
                                     QStringLiteral("Excel 文件 (*.xlsx)"));
    if (path.isEmpty()) {
        return;
    }
    if (!tableexport::writeXlsx(path, tables())) {
        reportUnwritable(this, path);
        return;
    }
    logExport(store::oplog::kinds::kExport, windowTitle(), path);
}

void frmtongji::pdfClicked() {
    exportPdf();
}

// Kept apart from the button's slot because printClicked comes here too when there is no printer.
void frmtongji::exportPdf() {
    const QString path = askPdfPath(this, QStringLiteral("导出为 PDF 文件"), offeredName());
    if (path.isEmpty()) {
        return;
    }
    // The layout has to be set before the painter begins on the writer. The result of paintSheet
    // is handed on, so a failed drawing is reported like a failed write.
    const bool written = writePdfFile(path, [&](QPdfWriter& writer) {
        writer.setPageLayout(sheetLayout());
        writer.setTitle(offeredName());
        writer.setCreator(kApplicationTitle);
        return paintSheet(writer);
    });
    if (!written) {
        reportUnwritable(this, path);
        return;
    }
    logExport(store::oplog::kinds::kExportPdf, offeredName(), path);
}

// Both texts go into a single arg() call, which fills the places in one pass; with chained calls a
// "%2" inside `what` would be taken for the place of the path.
void frmtongji::logExport(const QString& kind, const QString& what, const QString& path) {
    logOutsideWork(
        this, {kind, QString(), QString(), QStringLiteral("%1；文件：%2").arg(what, QDir::toNativeSeparators(path))});
}

// Serves both the PDF writer and the printer. False means that painting could not begin or could
// not be finished.
bool frmtongji::paintSheet(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter's origin already lies at the inner corner of the margins, so only the size is
    // passed on; adding the rectangle's own offset would count the margin twice. A4 across with 15
    // mm margins leaves 267 by 180 mm.
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    currentPage()->paintSheet(painter, QRectF(0, 0, page.width(), page.height()));
    return painter.end();
}

void frmtongji::pictureClicked() {
    const QString path = askSavePath(this, QStringLiteral("保存图表"), offeredName(), QStringLiteral(".png"),
                                     QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty()) {
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing picture untouched.
    QSaveFile file(path);
    // The chain stops at the first failure, so commit runs only after the whole picture was
    // written.
    const bool written =
        file.open(QIODevice::WriteOnly) && currentPage()->chartImage().save(&file, "PNG") && file.commit();
    if (!written) {
        reportUnwritable(this, path);
        return;
    }
    logExport(store::oplog::kinds::kExport, offeredName(), path);
}

void frmtongji::printClicked() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the operator chooses a printer, so the choice starts from the same page as the
    // PDF.
    printer.setPageLayout(sheetLayout());
    printer.setDocName(offeredName());
    switch (choosePrinter(this, printer, QStringLiteral("可以将统计导出为 PDF 文件。"))) {
        // Without a printer the sheet goes to a PDF file, which asks for its own path and makes
        // its own log entry.
        case PrinterChoice::NoPrinter:
            exportPdf();
            break;
        case PrinterChoice::Confirmed:
            if (!paintSheet(printer)) {
                ShowMessage(this, QStringLiteral("无法打印，请检查打印机"), kWarningTitle);
            }
            break;
        case PrinterChoice::Cancelled:
            break;
    }
}

}  // namespace huji::statistics
