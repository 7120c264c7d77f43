#pragma once

#include <memory>

#include "moveout/checkscreen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class numbercheck;
}

namespace huji::moveout {

// The verification screens that ask for a household number, typed as prefix and serial part.
class NumberCheckScreen : public CheckScreen {
    Q_OBJECT

  public:
    ~NumberCheckScreen() override;

  protected:
    explicit NumberCheckScreen(const CheckTexts& texts);

    // Both boxes must hold something as typed; otherwise a warning, both boxes emptied.
    bool numberTyped();
    // The household number for the look-ups: trimmed prefix, "-", trimmed serial part.
    QString typedNumber() const;
    // Both boxes are emptied; the prefix takes the focus.
    void refuse(const QString& text, const QString& title);

  private:
    // The design's controls, by what they hold.
    QLabel* headingLabel() const;
    QLabel* hintLabel() const;
    QLineEdit* prefixBox() const;
    QLineEdit* serialBox() const;
    QPushButton* cancelButton() const;
    QPushButton* enterButton() const;

    std::unique_ptr<Ui::numbercheck> ui_;
};

}  // namespace huji::moveout
