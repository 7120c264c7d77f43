#pragma once

#include <QList>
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
    void adopt(const CheckTexts& texts, QLabel* heading, QLabel* hint, const QList<QLineEdit*>& boxes,
               QAbstractButton* enterButton, QAbstractButton* cancelButton);
    // The emptiness test looks at the boxes as typed, so blanks alone count as typed.
    bool anyBoxEmpty() const;
    // A box's text as the operator typed it.
    QString typed(int box) const;
    // The boxes stay as typed; the first takes the focus.
    void warn(const QString& text);
    // Every box is emptied; the first takes the focus.
    void refuse(const QString& text, const QString& title);
    // This screen gives way to the record screen.
    void openRecord(QWidget* record);

  private Q_SLOTS:
    virtual void enter() = 0;
    void cancel();

  private:
    QList<QLineEdit*> boxes_;
};

}  // namespace huji::moveout
