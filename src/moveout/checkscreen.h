#pragma once

#include <QWidget>

#include "moveout/screenflow.h"

class QAbstractButton;
class QLineEdit;

namespace huji::moveout {

// What the verification screens share: the boxes for what the operator types, "进入" and "取消".
class CheckScreen : public QWidget {
    Q_OBJECT

  protected:
    CheckScreen() = default;
    // Call once the controls exist; the first box takes the focus.
    void adopt(const CheckTexts& texts, QLabel* heading, QLabel* hint, QLineEdit* firstBox,
               QAbstractButton* enterButton, QAbstractButton* cancelButton);
    // This screen gives way to the record screen.
    void openRecord(QWidget* record);

  private Q_SLOTS:
    virtual void enter() = 0;
    void cancel();
};

}  // namespace huji::moveout
