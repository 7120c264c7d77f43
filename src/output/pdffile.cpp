/*
 * Asks for a PDF path, reports an unwritable file, and writes through QSaveFile, which replaces
 * the target only on commit().
 */
#include "output/pdffile.h"

#include <QPdfWriter>
#include <QSaveFile>

#include "shell/guard.h"
#include "shell/seams.h"

namespace huji::output {

QString askPdfPath(QWidget* parent, const QString& caption, const QString& name) {
    QString path =
        seams().saveFileName(parent, caption, name + QStringLiteral(".pdf"), QStringLiteral("PDF 文件 (*.pdf)"));
    // "a.PDF" is kept and "a.txt" becomes "a.txt.pdf"; an empty path stays empty to signal a
    // cancel.
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

void reportUnwritable(QWidget* parent, const QString& path) {
    ShowMessage(parent, QStringLiteral("无法写入文件：%1").arg(path), kWarningTitle);
}

bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    {
        // The inner block ends the writer's life before commit() closes the file it writes to.
        QPdfWriter writer(&file);
        writer.setResolution(300);
        if (!paint(writer)) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

}  // namespace huji::output
