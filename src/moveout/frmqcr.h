#pragma once

#include "moveout/idcheck.h"

namespace huji::moveout {

// Asks for the identity card number of the person to move out.
class frmqcr final : public IdCheckScreen {
    Q_OBJECT

  public:
    frmqcr();

  private:
    void enter() override;
};

}  // namespace huji::moveout
