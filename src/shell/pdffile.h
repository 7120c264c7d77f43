#pragma once

#include <QString>
#include <functional>

class QIODevice;
class QPdfWriter;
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
// Sets up a writer for the resolution every PDF of the program is written at.
void preparePdfWriter(QPdfWriter& writer);
// Writes a PDF file at 300 dots to the inch, set up and painted by `paint` (false when it could not
// paint). Written aside and put in place only when whole, so a failure leaves no half a file behind;
// false when the file could not be written.
bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint);

enum class PrinterChoice { Confirmed, Cancelled, NoPrinter };
// The way to paper: the printer dialog for `printer`, or, where nothing can print, a notice (titled
// 提示) of why not (no printer installed, or the print service stopped) and that `instead` can be
// done, after which the caller offers a PDF file.
PrinterChoice choosePrinter(QWidget* parent, QPrinter& printer, const QString& instead);

}  // namespace huji
