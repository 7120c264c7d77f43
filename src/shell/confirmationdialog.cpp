/*
 * Turns clicks on the two buttons a derived dialog hands over into its confirmed and declined
 * signals, and leaves the dialog open after either.
 */
#include "shell/confirmationdialog.h"

#include <QAbstractButton>
#include <QCloseEvent>

#include "shell/keyboard.h"

namespace huji {

ConfirmationDialog::ConfirmationDialog(QWidget* parent) : QWidget(parent) {}

void ConfirmationDialog::answerWith(QAbstractButton* confirmButton, QAbstractButton* declineButton) {
    connect(confirmButton, &QAbstractButton::clicked, this, &ConfirmationDialog::confirmed);
    connect(declineButton, &QAbstractButton::clicked, this, &ConfirmationDialog::declined);
}

void ConfirmationDialog::letEnterConfirm() {
    keyboard::letEnterConfirm(this);
}

void ConfirmationDialog::closeEvent(QCloseEvent* event) {
    // A close() from code is refused here too, so the dialog has to be hidden or deleted instead.
    event->ignore();
}

}  // namespace huji
