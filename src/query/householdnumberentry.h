#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace huji::query {

// True when both parts were typed (blanks count). Otherwise tells the operator, empties both boxes and
// puts the focus into the prefix box.
bool householdNumberTyped(QWidget* screen, QLineEdit* prefix, QLineEdit* serial);

}  // namespace huji::query
