/*
 * Stands between a shown sheet and its printed page or PDF file. open() shows the sheet and the
 * dialog, then disables the sheet, the main window and the exit button, and cancel() gives the
 * main window and the exit button back. Between the two, printSheet() can run any number of times,
 * turning to saveAsPdf() when no printer is to be had. Both paint through the sheet's own
 * printOnOnePage() and log only what succeeded. The sheet is held by a QPointer, which turns null
 * if the sheet is destroyed first.
 */
#include "output/sheetprintdialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>

#include "documents/pdffile.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "ui_sheetprintdialog.h"

namespace huji::output {

namespace {

// A printer on a desk, drawn rather than shipped.
QPixmap printerPicture() {
    // Later shapes cover earlier ones, so the drawing order matters: the body starts at y 24 and
    // hides the lower edge of the paper, which ends at 26.
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.setBrush(Qt::white);
    painter.drawRect(18, 6, 28, 20);  // paper going in
    painter.setBrush(QColor(170, 170, 180));
    painter.drawRoundedRect(6, 24, 52, 24, 4, 4);  // body
    painter.setBrush(Qt::white);
    painter.drawRect(16, 40, 32, 18);  // sheet coming out
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    // Gives three lines of print, at y 45, 49 and 53, inside a sheet that spans 40 to 58.
    for (int y = 45; y < 56; y += 4) {
        painter.drawLine(20, y, 44, y);
    }
    painter.setBrush(QColor(40, 160, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(48, 29, 5, 5);  // power light
    return picture;
}

}  // namespace

SheetPrintDialog::SheetPrintDialog(const QString& name, const QString& caption, PrintSheet* sheet)
    : ui_(std::make_unique<Ui::sheetprintdialog>()), sheet_(sheet) {
    ui_->setupUi(this);
    setObjectName(name);
    setWindowTitle(caption);
    pictureLabel()->setPixmap(printerPicture());
    connect(printButton(), &QPushButton::clicked, this, &SheetPrintDialog::printSheet);
    connect(cancelButton(), &QPushButton::clicked, this, &SheetPrintDialog::cancel);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
SheetPrintDialog::~SheetPrintDialog() = default;

QLabel* SheetPrintDialog::pictureLabel() const {
    return ui_->Image1;
}
QPushButton* SheetPrintDialog::printButton() const {
    return ui_->Command1;
}
QPushButton* SheetPrintDialog::cancelButton() const {
    return ui_->Command2;
}

void SheetPrintDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void SheetPrintDialog::open() {
    showMaximisedScreen(sheet_);
    showDialog(this);
    // Has to follow the showing: until a window has been shown, frameGeometry() leaves out its
    // title bar and borders.
    placeBesideSheet();
    sheet_->setEnabled(false);
    mainMenus().setMainWindowEnabled(false);
    mainMenus().setExitButtonEnabled(false);
}

QRect SheetPrintDialog::sheetFields() const {
    const QRect area = sheet_->contentsArea();
    return {sheet_->mapToGlobal(area.topLeft()), area.size()};
}

void SheetPrintDialog::placeBesideSheet() {
    constexpr int kGap = 8;
    const QRect fields = sheetFields();
    const QRect screen = sheet_->screen()->availableGeometry();
    QRect frame = frameGeometry();
    // QRect::right() is left + width - 1. Fields at x 100 and 500 wide give 599, so the dialog
    // starts at 607; if it is 300 wide it ends at 906, and on a screen ending at 799 it goes below
    // the fields instead.
    frame.moveTopLeft({fields.right() + kGap, fields.top()});
    if (frame.right() > screen.right()) {
        frame.moveTopLeft({fields.left(), fields.bottom() + kGap});
    }
    // Where neither fits, the dialog stays on the screen all the same.
    frame.moveRight(std::min(frame.right(), screen.right()));
    // Shifts the frame without resizing it, and because of the minimum only ever upwards: a bottom
    // of 1100 on a screen ending at 1039 becomes 1039.
    frame.moveBottom(std::min(frame.bottom(), screen.bottom()));
    // move() places a window by its frame's corner, which is why the sums above use
    // frameGeometry() and not geometry().
    move(frame.topLeft());
}

void SheetPrintDialog::printSheet() {
    if (!sheet_) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(sheet_->orientation());
    printer.setDocName(sheet_->windowTitle());
    // The office prints the sheet whichever button closed the printer dialog.
    if (choosePrinter(this, printer, QStringLiteral("可以将此页另存为 PDF 文件。")) == PrinterChoice::NoPrinter) {
        // saveAsPdf() writes its own log entry, so returning here keeps the export from being
        // logged as a print too.
        saveAsPdf();
        return;
    }
    if (sheet_->printOnOnePage(printer)) {
        logOutsideWork(this, {store::oplog::kinds::kPrintSheet, sheet_->record(), QString(),
                              QStringLiteral("%1，共 1 页").arg(sheet_->what())});
    }
}

void SheetPrintDialog::saveAsPdf() {
    // An empty path ends the export with nothing written, reported or logged.
    const QString path = askPdfPath(this, QStringLiteral("另存为 PDF 文件"), sheet_->windowTitle());
    if (path.isEmpty()) {
        return;
    }
    const bool written = writePdfFile(path, [&](QPdfWriter& writer) {
        writer.setPageOrientation(sheet_->orientation());
        writer.setTitle(sheet_->windowTitle());
        return sheet_->printOnOnePage(writer);
    });
    if (!written) {
        reportUnwritable(this, path);
        return;
    }
    // Both values go into one arg() call, which fills the places in a single pass; with chained
    // calls, a "%2" within the sheet's description would be taken for a place to fill.
    logOutsideWork(this, {store::oplog::kinds::kExportPdf, sheet_->record(), QString(),
                          QStringLiteral("%1，共 1 页；文件：%2").arg(sheet_->what(), QDir::toNativeSeparators(path))});
}

void SheetPrintDialog::cancel() {
    // Only the sheet's removal depends on the sheet still existing. The steps below must run
    // either way, or the main window would stay disabled.
    if (sheet_) {
        discardScreen(sheet_);
    }
    discardDialog(this);
    mainMenus().setMainWindowEnabled(true);
    mainMenus().RestoreMainMenus();
    mainMenus().setExitButtonEnabled(true);
}

frmpt::frmpt(PrintSheet* sheet) : SheetPrintDialog(QStringLiteral("frmpt"), QStringLiteral("打印户口信息"), sheet) {}

frmpt2::frmpt2(PrintSheet* sheet) : SheetPrintDialog(QStringLiteral("frmpt2"), QStringLiteral("打印人口信息"), sheet) {}

}  // namespace huji::output
