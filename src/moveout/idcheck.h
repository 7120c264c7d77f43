#pragma once

#include <memory>

#include "moveout/checkscreen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class idcheck;
}

namespace huji::moveout {

// The verification screens that ask for a person's identity card number before the record screen opens.
class IdCheckScreen : public CheckScreen {
    Q_OBJECT

  public:
    ~IdCheckScreen() override;

  protected:
    explicit IdCheckScreen(const CheckTexts& texts);

    // The test looks at the box as typed, so blanks alone count as typed.
    bool nothingTyped() const;
    // The number for the look-ups: the typed text without surrounding blanks.
    QString typedNumber() const;
    // The number stays as typed; its box takes the focus.
    void warn(const QString& text);
    // The box is emptied and takes the focus.
    void refuse(const QString& text, const QString& title);

  private:
    // The design's controls, by what they hold.
    QLabel* headingLabel() const;
    QLabel* hintLabel() const;
    QLineEdit* idNumberBox() const;
    QPushButton* cancelButton() const;
    QPushButton* enterButton() const;

    std::unique_ptr<Ui::idcheck> ui_;
};

}  // namespace huji::moveout
