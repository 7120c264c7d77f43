#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace huji::query {

// The household number from a typed prefix and serial part: both trimmed, joined by "-".
inline QString assembleHouseholdNumber(const QString& prefix, const QString& serial) {
    return prefix.trimmed() + QLatin1Char('-') + serial.trimmed();
}

// True when both parts were typed (blanks count). Otherwise tells the operator, empties both boxes and
// puts the focus into the prefix box.
bool householdNumberTyped(QWidget* screen, QLineEdit* prefix, QLineEdit* serial);

}  // namespace huji::query
