#pragma once

#include <QList>
#include <QPdfWriter>
#include <QString>
#include <functional>

#include "documents/pdfowntexts.h"

class QFont;
class QIODevice;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace huji {

// Asks where to save a file, offering `name` followed by `extension` (".csv"). The path chosen always
// ends in the extension; empty when the operator gave up.
QString askSavePath(QWidget* parent, const QString& caption, const QString& name, const QString& extension,
                    const QString& filter);
// Asks where to save a PDF file, offering `name`.pdf. The path chosen always ends in .pdf; empty when
// the operator gave up.
QString askPdfPath(QWidget* parent, const QString& caption, const QString& name);
// Tells the operator that the file could not be written.
void reportUnwritable(QWidget* parent, const QString& path);
// Writes a file by `write`, aside, and puts it in place only when whole (`write` returned true), so a
// failure leaves no half a file behind; false when the file could not be written.
bool writeFileAside(const QString& path, const std::function<bool(QIODevice&)>& write);
// The texts of a document that its glyphs alone would not give back, page by page as they are painted,
// for the PDF's text layer.
class OwnTexts {
  public:
    void beginPage() { pages_.append(QList<OwnText>()); }
    // Keeps `text`, drawn in `font` from inside `box` (device units) on the page begun last, when its
    // glyphs would not say it.
    void add(const QFont& font, const QRectF& box, const QString& text);
    // Keeps `text` on the page begun last, whatever its glyphs say.
    void add(const QRectF& box, const QString& text);
    bool isEmpty() const;
    const QList<QList<OwnText>>& pages() const { return pages_; }

  private:
    QList<QList<OwnText>> pages_;
};

// The writer writePdfFile paints on: it keeps the document's own texts, which go into the file.
class TextLayerPdfWriter : public QPdfWriter {
  public:
    explicit TextLayerPdfWriter(QIODevice* device) : QPdfWriter(device) {}
    OwnTexts& ownTexts() { return ownTexts_; }

  private:
    OwnTexts ownTexts_;
};

// Where to keep the own texts of what is painted on `device`: writePdfFile's writer keeps its own; a
// printer printing to a PDF file, `printed` (see finishPrintedPdf); null where there is no text
// layer, as on paper.
OwnTexts* ownTextsFor(QPaintDevice& device, OwnTexts& printed);
// After the painter on `device` ended: the PDF file a printer printed gets `printed` into its text
// layer. False when that file could not be rewritten; true for any other device.
bool finishPrintedPdf(QPaintDevice& device, const OwnTexts& printed);

// Sets up a writer for the resolution every PDF of the program is written at.
void preparePdfWriter(QPdfWriter& writer);
// Writes a PDF file at 300 dots to the inch, set up and painted by `paint` (false when it could not
// paint), on a TextLayerPdfWriter whose own texts go into the file's text layer. Written aside and put
// in place only when whole, so a failure leaves no half a file behind; false when the file could not
// be written.
bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint);

enum class PrinterChoice { Confirmed, Cancelled, NoPrinter };
// The way to paper: the printer dialog for `printer`, or, where nothing can print, a notice (titled
// 提示) of why not (no printer installed, or the print service stopped) and that `instead` can be
// done, after which the caller offers a PDF file.
PrinterChoice choosePrinter(QWidget* parent, QPrinter& printer, const QString& instead);

}  // namespace huji
