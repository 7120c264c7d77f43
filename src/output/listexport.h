#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace huji::store {
class RegisterTableModel;
}

namespace huji::output {

// The formats a list is exported to, told apart by the file name's ending.
enum class ExportFormat { Csv, Xlsx, Pdf };
// The format of a chosen file name; a name with another ending gets ".csv" added.
ExportFormat exportFormatOf(QString& path);

// Writes the rows the list shows (narrowed and ordered as shown) to the file, whole or not at all. Work
// of more than half a second shows its progress with "取消". `widths` are the widths the list shows its
// columns in, for the PDF. Tells the operator of a failure; false when nothing was written (failed or
// called off).
bool exportList(QWidget* parent, const store::RegisterTableModel& rows, const QString& caption, const QString& path,
                const QList<double>& widths);

}  // namespace huji::output
