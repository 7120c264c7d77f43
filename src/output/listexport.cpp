#include "output/listexport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProgressDialog>
#include <memory>

#include "documents/pdffile.h"
#include "documents/tableexport.h"
#include "output/reportlayout.h"
#include "output/reportpdf.h"
#include "output/reportrenderer.h"
#include "shell/guard.h"
#include "shell/session.h"
#include "store/dataenvironment.h"

namespace huji::output {

namespace {

constexpr int kProgressDelayMs = 500;
constexpr qint64 kProgressStepMs = 100;
// Rows between two looks at the progress dialog: often enough for "取消", rarely enough to cost nothing.
constexpr int kRowsPerStep = 2048;

class Progress {
  public:
    Progress(QWidget* parent, int steps)
        : dialog_(QStringLiteral("正在导出…"), QStringLiteral("取消"), 0, steps, parent) {
        dialog_.setWindowTitle(QStringLiteral("导出"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(kProgressDelayMs);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }
    // False once the operator called the work off. The dialog is moved on a few times a second only:
    // each move lets it paint and runs the event loop, which thousands of times over a long export cost
    // more than the rows.
    bool advance(int done) {
        if (!sinceMoved_.isValid() || sinceMoved_.hasExpired(kProgressStepMs)) {
            dialog_.setValue(done);
            sinceMoved_.start();
        }
        return !dialog_.wasCanceled();
    }

  private:
    QProgressDialog dialog_;
    QElapsedTimer sinceMoved_;
};

bool writeTable(QWidget* parent, const store::RegisterTableModel& rows, const QString& caption, const QString& path,
                ExportFormat format) {
    std::unique_ptr<tableexport::TableWriter> writer = format == ExportFormat::Xlsx
                                                           ? tableexport::xlsxWriter(path, caption, rows.columns())
                                                           : tableexport::csvWriter(path, rows.columns());
    if (!writer) {
        reportUnwritable(parent, path);
        return false;
    }
    Progress progress(parent, rows.rowCount());
    int done = 0;
    bool written = true;
    // A false return ends the walk early, so whole is false after a cancel as well as after a
    // failed write; written tells the two apart.
    const bool whole = rows.forEachRow([&](const QStringList& row) {
        written = writer->add(row);
        ++done;
        // With 5000 rows the dialog is consulted at rows 2048 and 4096 only.
        return written && (done % kRowsPerStep != 0 || progress.advance(done));
    });
    // finish() runs only after a complete walk. A cancel leaves written true and whole false, so
    // it passes here without a message and returns false below.
    if (!written || (whole && !writer->finish())) {
        reportUnwritable(parent, path);
        return false;
    }
    return whole;
}

bool writePdf(QWidget* parent, const store::RegisterTableModel& rows, const QString& caption, const QString& path,
              const QList<double>& widths) {
    // Built before the progress dialog, which takes its number of steps from the page count.
    const ReportRenderer renderer(listReportLayout(caption, rows.columns(), widths), rows);
    Progress progress(parent, renderer.pageCount());
    // Stays Failed if the paint callback never runs, so that case is reported too.
    PaintOutcome outcome = PaintOutcome::Failed;
    const bool written = writePdfFile(path, [&](QPdfWriter& writer) {
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(caption);
        outcome = paintPages(renderer, writer, 0, renderer.pageCount() - 1,
                             [&](int page, int) { return progress.advance(page - 1); });
        return outcome == PaintOutcome::Painted;
    });
    if (!written && outcome != PaintOutcome::Stopped) {
        reportUnwritable(parent, path);
    }
    return written;
}

}  // namespace

// May change its argument: "list.txt" becomes "list.txt.csv", while "LIST.PDF" stays as it is and
// gives Pdf.
ExportFormat exportFormatOf(QString& path) {
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        return ExportFormat::Xlsx;
    }
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        return ExportFormat::Pdf;
    }
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".csv");
    }
    return ExportFormat::Csv;
}

bool exportList(QWidget* parent, const store::RegisterTableModel& rows, const QString& caption, const QString& path,
                const QList<double>& widths) {
    QString file = path;
    const ExportFormat format = exportFormatOf(file);
    bool written = false;
    runDatabaseWork(parent, [&] {
        written = format == ExportFormat::Pdf ? writePdf(parent, rows, caption, file, widths)
                                              : writeTable(parent, rows, caption, file, format);
    });
    // Residents' data left the register: the log says what, how much and where, as it does for a print.
    if (written) {
        logOutsideWork(parent,
                       {format == ExportFormat::Pdf ? store::oplog::kinds::kExportPdf : store::oplog::kinds::kExport,
                        QString(), QString(),
                        QStringLiteral("%1，共 %2 条；文件：%3")
                            .arg(caption)
                            .arg(rows.rowCount())
                            .arg(QDir::toNativeSeparators(file))});
    }
    return written;
}

}  // namespace huji::output
