#pragma once

#include <memory>

#include "moveout/recordscreen.h"
#include "store/records.h"

namespace Ui {
class frmqchu;
}

namespace huji::moveout {

// A household's record, read-only, with the move-out or the cancel button.
class frmqchu final : public RecordScreen {
    Q_OBJECT

  public:
    frmqchu();
    ~frmqchu() override;

    // Fills the display fields and tells whether the household moved in.
    void showHousehold(const store::HouseholdRecord& household);

  private:
    store::MovedOutHousehold movedOutRow() const;
    QString householdNumber() const;

    std::unique_ptr<Ui::frmqchu> ui_;
};

}  // namespace huji::moveout
