#pragma once

#include <QString>

class QWidget;

namespace huji::output {

// Asks where to save a PDF file, offering `name`.pdf. The path chosen always ends in .pdf; empty when
// the operator gave up.
QString askPdfPath(QWidget* parent, const QString& caption, const QString& name);
// Tells the operator that the file could not be written.
void reportUnwritable(QWidget* parent, const QString& path);

}  // namespace huji::output
