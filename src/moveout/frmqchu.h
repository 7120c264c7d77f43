#pragma once

#include <memory>

#include "moveout/recordscreen.h"
#include "store/records.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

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

    // The design's controls, by what they hold.
    QLabel* numberLabel() const;
    QLabel* headNameLabel() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromLabel() const;
    QRadioButton* moveInOption() const;
    QRadioButton* noMoveInOption() const;
    QGroupBox* movedOutFrame() const;
    QRadioButton* notMovedOutOption() const;
    QRadioButton* movedOutOption() const;
    QLabel* moveOutDateLabel() const;
    QLineEdit* destinationBox() const;
    QLabel* destinationLabel() const;
    QLabel* destinationMark() const;
    QPushButton* moveOutButton() const;
    QPushButton* moveOutCancelButton() const;
    QPushButton* cancelLayoutCancelButton() const;
    QPushButton* cancelButton() const;
    QLabel* registrationDateLabel() const;
    QLabel* categoryLabel() const;
    QLabel* addressLabel() const;

    std::unique_ptr<Ui::frmqchu> ui_;
};

}  // namespace huji::moveout
