#include "documents/pdffile.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>

#include "shell/fonts.h"
#include "shell/guard.h"
#include "shell/seams.h"

namespace huji {

namespace {

constexpr qint64 kCopyChunk = qint64{1} << 20;

bool copyWhole(QIODevice& from, QIODevice& to) {
    if (!from.seek(0)) {
        return false;
    }
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(kCopyChunk);
        if (chunk.isEmpty() || to.write(chunk) != chunk.size()) {
            return false;
        }
    }
    return true;
}

// The document painted into `scratch`, with its own texts, written to `file`. Most documents have
// none and are copied as they are; the others are read and written an object at a time.
bool writeWithOwnTexts(QFile& scratch, const OwnTexts& texts, QIODevice& file) {
    if (texts.isEmpty()) {
        return copyWhole(scratch, file);
    }
    return giveOwnTexts(scratch, texts.pages(), file);
}

const QPrinter* pdfPrinter(const QPaintDevice& device) {
    const auto* printer = dynamic_cast<const QPrinter*>(&device);
    return printer != nullptr && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()
               ? printer
               : nullptr;
}

}  // namespace

void OwnTexts::add(const QFont& font, const QRectF& box, const QString& text) {
    if (glyphTextGaps(font).misread(text)) {
        add(box, text);
    }
}

void OwnTexts::add(const QRectF& box, const QString& text) {
    if (pages_.isEmpty()) {
        beginPage();
    }
    pages_.last().append({box, text});
}

bool OwnTexts::isEmpty() const {
    return std::all_of(pages_.cbegin(), pages_.cend(), [](const QList<OwnText>& page) { return page.isEmpty(); });
}

OwnTexts* ownTextsFor(QPaintDevice& device, OwnTexts& printed) {
    if (auto* writer = dynamic_cast<TextLayerPdfWriter*>(&device)) {
        return &writer->ownTexts();
    }
    return pdfPrinter(device) != nullptr ? &printed : nullptr;
}

bool finishPrintedPdf(QPaintDevice& device, const OwnTexts& printed) {
    const QPrinter* printer = pdfPrinter(device);
    if (printer == nullptr || printed.isEmpty()) {
        return true;
    }
    QFile printedFile(printer->outputFileName());
    if (!printedFile.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The printed file is read while its marked copy is written beside it, and replaced by it at the end.
    return writeFileAside(printer->outputFileName(),
                          [&](QIODevice& file) { return giveOwnTexts(printedFile, printed.pages(), file); });
}

QString askSavePath(QWidget* parent, const QString& caption, const QString& name, const QString& extension,
                    const QString& filter) {
    QString path = seams().saveFileName(parent, caption, name + extension, filter);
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
    return file.commit();
}

void preparePdfWriter(QPdfWriter& writer) {
    writer.setResolution(300);
}

bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint) {
    // Painted beside the destination first: the own texts are known once every page is painted, and
    // the file may be far too long to hold in memory meanwhile.
    QTemporaryFile scratch(path + QStringLiteral(".XXXXXX"));
    if (!scratch.open()) {
        return false;
    }
    OwnTexts texts;
    {
        TextLayerPdfWriter writer(&scratch);
        preparePdfWriter(writer);
        if (!paint(writer)) {
            return false;
        }
        texts = writer.ownTexts();
    }
    // The writer says nothing of a full disk: the file does.
    if (!scratch.flush() || scratch.error() != QFileDevice::NoError) {
        return false;
    }
    return writeFileAside(path, [&](QIODevice& file) { return writeWithOwnTexts(scratch, texts, file); });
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
