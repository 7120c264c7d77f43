/*
 * Carries output to a file or a printer. A path is asked for first, then writeFileAside lets a
 * callback fill a temporary file that replaces the target only on commit; writePdfFile wraps that
 * callback around a PDF writer. choosePrinter looks at the printer state before it opens a dialog.
 */
#include "shell/pdffile.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "shell/guard.h"
#include "shell/seams.h"

namespace huji {

QString askSavePath(QWidget* parent, const QString& caption, const QString& name, const QString& extension,
                    const QString& filter) {
    QString path = seams().saveFileName(parent, caption, name + extension, filter);
    // Cancelling gives an empty path, which stays empty instead of turning into a bare extension;
    // with ".pdf", "a" becomes "a.pdf" and "a.PDF" is kept.
    if (!path.isEmpty() && !path.endsWith(extension, Qt::CaseInsensitive)) {
        path += extension;
    }
    return path;
}

QString askPdfPath(QWidget* parent, const QString& caption, const QString& name) {
    return askSavePath(parent, caption, name, QStringLiteral(".pdf"), QStringLiteral("PDF 文件 (*.pdf)"));
}

void reportUnwritable(QWidget* parent, const QString& path) {
    ShowMessage(parent, QStringLiteral("无法写入文件：%1").arg(path), kWarningTitle);
}

bool writeFileAside(const QString& path, const std::function<bool(QIODevice&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!write(file)) {
        file.cancelWriting();
        return false;
    }
    // The commit also returns false when an earlier write to the file failed, such as on a full
    // disk.
    return file.commit();
}

void preparePdfWriter(QPdfWriter& writer) {
    writer.setResolution(300);
}

bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint) {
    return writeFileAside(path, [&](QIODevice& file) {
        // The writer is local to the lambda, so it is gone before writeFileAside commits the file.
        QPdfWriter writer(&file);
        preparePdfWriter(writer);
        return paint(writer);
    });
}

PrinterChoice choosePrinter(QWidget* parent, QPrinter& printer, const QString& instead) {
    switch (seams().printerState()) {
        case PrinterState::Ready:
            return seams().printDialog(&printer, parent) ? PrinterChoice::Confirmed : PrinterChoice::Cancelled;
        case PrinterState::NoPrinter:
            ShowMessage(parent, QStringLiteral("没有安装打印机。\n%1").arg(instead), kNoticeTitle);
            break;
        case PrinterState::ServiceStopped:
            ShowMessage(parent, QStringLiteral("打印服务没有运行，无法打印。\n%1").arg(instead), kNoticeTitle);
            break;
    }
    return PrinterChoice::NoPrinter;
}

}  // namespace huji
