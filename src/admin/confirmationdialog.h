#pragma once

#include <QWidget>

class QCloseEvent;

namespace huji::admin {

// A confirmation dialog beside a disabled main window. It ends only through its own buttons: closed
// by the window system (Alt+F4) it would vanish and leave the main window disabled for good.
class ConfirmationDialog : public QWidget {
    Q_OBJECT

  protected:
    explicit ConfirmationDialog(QWidget* parent = nullptr);
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace huji::admin
