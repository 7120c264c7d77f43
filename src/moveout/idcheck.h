#pragma once

#include <memory>

#include "moveout/checkscreen.h"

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

    bool nothingTyped() const { return anyBoxEmpty(); }
    // The number for the look-ups: the typed text without surrounding blanks.
    QString typedNumber() const { return typed(0).trimmed(); }

  private:
    std::unique_ptr<Ui::idcheck> ui_;
};

}  // namespace huji::moveout
