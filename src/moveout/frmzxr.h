#pragma once

#include "moveout/idcheck.h"

namespace huji::moveout {

// Asks for the identity card number of the person to cancel.
class frmzxr final : public IdCheckScreen {
    Q_OBJECT

  public:
    frmzxr();

  private:
    void enter() override;
};

}  // namespace huji::moveout
