/*
 * Ignores every close event, so only other code can end the window.
 */
#include "admin/confirmationdialog.h"

#include <QCloseEvent>

namespace huji::admin {

ConfirmationDialog::ConfirmationDialog(QWidget* parent) : QWidget(parent) {}

void ConfirmationDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

}  // namespace huji::admin
