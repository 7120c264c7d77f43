/*
 * Shows one household's register data and lets the operator move the household out or cancel it.
 * The constructor hands the controls and two operations to the base class, which runs the buttons
 * and the confirmation. showHousehold then fills the labels, and the operations read the household
 * back from those labels, so it has to be called before a button can be used. The screen starts in
 * the move-out layout; a caller that wants to cancel switches it with useCancelLayout.
 */
#include "moveout/frmqchu.h"

#include "aids/householdmembers.h"
#include "aids/recordhistory.h"
#include "aids/recordlabels.h"
#include "moveout/confirmation.h"
#include "shell/characterlimit.h"
#include "shell/session.h"
#include "store/operations.h"
#include "ui_frmqchu.h"

namespace huji::moveout {

namespace {
// The screen's left edge, where its frames begin.
constexpr int kLeftMargin = 20;
}  // namespace

frmqchu::frmqchu() : ui_(std::make_unique<Ui::frmqchu>()) {
    // The accessors used below return pointers that setupUi fills, so it has to run before adopt
    // receives them.
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    const RecordControls controls{moveOutButton(),    moveOutCancelButton(), cancelLayoutCancelButton(),
                                  cancelButton(),     destinationBox(),      destinationMark(),
                                  destinationLabel(), movedOutFrame(),       notMovedOutOption(),
                                  movedOutOption(),   moveOutDateLabel()};
    // The first operation is the move-out, the second the cancellation. Their work lambdas read
    // the labels when they run, not here, where no household has been shown yet.
    adopt(controls, QStringLiteral("注销户口"),
          {[] { return new ts4(); },
           [this](store::Connection& db) {
               return store::operations::moveHouseholdOut(db, currentActor(), movedOutRow());
           },
           QStringLiteral("已经成功将此户迁出，仍可以查询到此户信息，但无法修改信息")},
          {[] { return new ts5(); },
           [this](store::Connection& db) {
               return store::operations::cancelHousehold(db, currentActor(), householdNumber());
           },
           QStringLiteral("已经成功将此户籍注销")});
    // The record is named through a lambda because the household number reaches its label later,
    // in showHousehold.
    offerRecordHistory(this, cancelButton(), kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Household, householdNumber()};
    });
}

// Defined here, where the generated header is included: unique_ptr needs the complete Ui type to
// delete it, and the class header merely declares it.
frmqchu::~frmqchu() = default;

QLabel* frmqchu::numberLabel() const {
    return ui_->Label3;
}
QLabel* frmqchu::headNameLabel() const {
    return ui_->Label16;
}
QLabel* frmqchu::moveInDateLabel() const {
    return ui_->Label9;
}
QLabel* frmqchu::moveInFromLabel() const {
    return ui_->Label18;
}
QRadioButton* frmqchu::moveInOption() const {
    return ui_->Option3;
}
QRadioButton* frmqchu::noMoveInOption() const {
    return ui_->Option4;
}
QGroupBox* frmqchu::movedOutFrame() const {
    return ui_->Frame4;
}
QRadioButton* frmqchu::notMovedOutOption() const {
    return ui_->Option1;
}
QRadioButton* frmqchu::movedOutOption() const {
    return ui_->Option2;
}
QLabel* frmqchu::moveOutDateLabel() const {
    return ui_->Label13;
}
QLineEdit* frmqchu::destinationBox() const {
    return ui_->Text4;
}
QLabel* frmqchu::destinationLabel() const {
    return ui_->Label19;
}
QLabel* frmqchu::destinationMark() const {
    return ui_->Label20;
}
QPushButton* frmqchu::moveOutButton() const {
    return ui_->Command4;
}
QPushButton* frmqchu::moveOutCancelButton() const {
    return ui_->Command1;
}
QPushButton* frmqchu::cancelLayoutCancelButton() const {
    return ui_->Command2;
}
QPushButton* frmqchu::cancelButton() const {
    return ui_->Command3;
}
QLabel* frmqchu::registrationDateLabel() const {
    return ui_->Label7;
}
QLabel* frmqchu::categoryLabel() const {
    return ui_->Label11;
}
QLabel* frmqchu::addressLabel() const {
    return ui_->Label17;
}

void frmqchu::showHousehold(const store::HouseholdRecord& household) {
    showHouseholdLabels({.number = numberLabel(),
                         .registrationDate = registrationDateLabel(),
                         .category = categoryLabel(),
                         .headName = headNameLabel(),
                         .address = addressLabel(),
                         .moveInDate = moveInDateLabel(),
                         .moveInFrom = moveInFromLabel()},
                        household);
    showMembers(this, household.number);
    // A household counts as moved in only when both the date and the origin are known.
    if (!moveInFromLabel()->text().isEmpty() && !moveInDateLabel()->text().isEmpty()) {
        // If the date is known but the origin is empty, this block is skipped and both options
        // keep their designed state.
        noMoveInOption()->setEnabled(false);
        moveInOption()->setEnabled(true);
        moveInOption()->setChecked(true);
    }
}

// The braces fill the row by position: move-out date, destination, household number, head's name.
// The date is the one adopt put in the label, and the destination is trimmed, so the order here
// must follow the struct's fields.
store::MovedOutHousehold frmqchu::movedOutRow() const {
    return {moveOutDateLabel()->text(), destination(), householdNumber(), headNameLabel()->text()};
}

QString frmqchu::householdNumber() const {
    return numberLabel()->text();
}

}  // namespace huji::moveout
