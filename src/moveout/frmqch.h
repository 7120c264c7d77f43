#pragma once

#include "moveout/numbercheck.h"

namespace huji::moveout {

// Asks for the number of the household to move out.
class frmqch final : public NumberCheckScreen {
    Q_OBJECT

  public:
    frmqch();

  private:
    void enter() override;
};

}  // namespace huji::moveout
