#pragma once

#include <memory>

#include "moveout/recordscreen.h"
#include "store/records.h"

namespace Ui {
class frmqcren;
}

namespace huji::moveout {

// A person's record, read-only, with the move-out or the cancel button.
class frmqcren final : public RecordScreen {
    Q_OBJECT

  public:
    frmqcren();
    ~frmqcren() override;

    void showPerson(const store::PersonRecord& person);

  private:
    store::MovedOutPerson movedOutRow() const;
    QString idNumber() const;

    std::unique_ptr<Ui::frmqcren> ui_;
};

}  // namespace huji::moveout
