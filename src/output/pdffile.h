#pragma once

#include <QString>
#include <functional>

class QPdfWriter;
class QWidget;

namespace huji::output {

// Asks where to save a PDF file, offering `name`.pdf. The path chosen always ends in .pdf; empty when
// the operator gave up.
QString askPdfPath(QWidget* parent, const QString& caption, const QString& name);
// Tells the operator that the file could not be written.
void reportUnwritable(QWidget* parent, const QString& path);
// Writes a PDF file at 300 dots to the inch, set up and painted by `paint` (false when it could not
// paint). Written aside and put in place only when whole, so a failure leaves no half a file behind;
// false when the file could not be written.
bool writePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint);

}  // namespace huji::output
