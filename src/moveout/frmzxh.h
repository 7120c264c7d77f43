#pragma once

#include "moveout/numbercheck.h"

namespace huji::moveout {

// Asks for the number of the household to cancel.
class frmzxh final : public NumberCheckScreen {
    Q_OBJECT

  public:
    frmzxh();

  private:
    void enter() override;
};

}  // namespace huji::moveout
