#pragma once

#include <QString>
#include <initializer_list>

class QLineEdit;
class QWidget;

namespace huji {

// A refused entry: the message, then the named boxes emptied and the focus put where the operator
// is to type again (none when focus is null).
void refuseEntry(QWidget* screen, const QString& text, const QString& title,
                 std::initializer_list<QLineEdit*> emptied = {}, QWidget* focus = nullptr);

}  // namespace huji
