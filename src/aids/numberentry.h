#pragma once

class QLabel;
class QLineEdit;
class QWidget;

namespace huji {

// True when both parts of a household number were typed (blanks count). Otherwise tells the operator,
// empties both boxes and puts the focus into the prefix box.
bool householdNumberTyped(QWidget* screen, QLineEdit* prefix, QLineEdit* serial);

// Shows in numberLabel the household number of the household whose head has the identity card number
// typed in idBox; a box left empty or a number that is no head's is refused, the focus back in idBox.
void showHouseholdOfHead(QWidget* screen, QLineEdit* idBox, QLabel* numberLabel);

}  // namespace huji
