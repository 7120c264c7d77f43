#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace huji::moveout {

// What tells the verification screens of one kind apart.
struct CheckTexts {
    QString name;     // the screen's design name
    QString caption;  // the window caption
    QString heading;  // Label3
    QString hint;     // Label4, in dark red
};

// What the verification screens share: the boxes for what the operator types, "进入" and "取消".
class CheckScreen : public QWidget {
    Q_OBJECT

  protected:
    CheckScreen() = default;
    // Call once the controls exist: names and captions the screen, dresses its heading and hint;
    // the first box takes the focus.
    void adopt(const CheckTexts& texts, QLabel* heading, QLabel* hint, QLineEdit* firstBox,
               QAbstractButton* enterButton, QAbstractButton* cancelButton);
    // This screen closes and the record screen it filled opens in its place.
    void openRecord(QWidget* record);

  private Q_SLOTS:
    virtual void enter() = 0;
    void cancel();
};

}  // namespace huji::moveout
