#pragma once

#include <QWidget>

class QAbstractButton;
class QCloseEvent;

namespace huji {

// A confirmation dialog beside a disabled main window. It ends only through its own buttons: closed
// by the window system (Alt+F4) it would vanish and leave the main window (and the screen that asked)
// disabled for good, with nothing left to answer.
class ConfirmationDialog : public QWidget {
    Q_OBJECT

  Q_SIGNALS:
    void confirmed();
    void declined();

  protected:
    explicit ConfirmationDialog(QWidget* parent = nullptr);
    // The dialog's "确定" and "取消".
    void answerWith(QAbstractButton* confirmButton, QAbstractButton* declineButton);
    // Enter and the first focus go to "取消", so that a stray Enter changes nothing; a question whose
    // "确定" removes nothing (the record stays) lets them go to "确定" instead.
    void letEnterConfirm();
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace huji
