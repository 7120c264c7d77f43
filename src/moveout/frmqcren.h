/*
 * Declares the person record screen used both for moving a person out and for cancelling one.
 * Callers create it, optionally switch it to the cancel layout, then call showPerson before
 * opening it. The base class drives the buttons and confirmation, while this class supplies the
 * controls and the person's data.
 */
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
class frmqcren;
}

namespace huji::moveout {

// A person's record, read-only, with the move-out or the cancel button.
class frmqcren final : public RecordScreen {
    Q_OBJECT

  public:
    frmqcren();
    // Defined in the source file, since Ui::frmqcren is incomplete here.
    ~frmqcren() override;

    void showPerson(const store::PersonRecord& person);

  private:
    // Built from the labels and the typed destination at the moment the move-out is confirmed.
    store::MovedOutPerson movedOutRow() const;
    // Has a person's number to give once showPerson has run.
    QString idNumber() const;

    // The design's controls, by what they hold.
    QLabel* householdNumberLabel() const;
    QLabel* nameLabel() const;
    QLabel* idNumberLabel() const;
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
    QLabel* relationLabel() const;
    QLabel* sexLabel() const;
    QLabel* ethnicGroupLabel() const;
    QLabel* nativePlaceLabel() const;
    QLabel* birthYearLabel() const;
    QLabel* birthMonthLabel() const;
    QLabel* birthDayLabel() const;
    QLabel* birthPlaceLabel() const;
    QLabel* educationLabel() const;
    QLabel* maritalStatusLabel() const;
    QLabel* occupationLabel() const;
    QLabel* employerLabel() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromLabel() const;

    std::unique_ptr<Ui::frmqcren> ui_;
};

}  // namespace huji::moveout
