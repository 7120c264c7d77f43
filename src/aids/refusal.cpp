/*
 * Shows the message, then clears the listed boxes and moves the focus; focus may be null, the
 * boxes may not.
 */
#include "aids/refusal.h"

#include <QLineEdit>

#include "shell/seams.h"

namespace huji {

void refuseEntry(QWidget* screen, const QString& text, const QString& title, std::initializer_list<QLineEdit*> emptied,
                 QWidget* focus) {
    ShowMessage(screen, text, title);
    for (QLineEdit* box : emptied) {
        box->clear();
    }
    if (focus != nullptr) {
        focus->setFocus();
    }
}

}  // namespace huji
