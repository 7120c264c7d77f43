/*
 * Shows one person's register data and lets the operator move the person out or cancel the
 * registration. The constructor ties the designed controls to the base class and supplies, for
 * each of the two tasks, a question, a store call and a success notice. showPerson fills the
 * labels afterwards. Those labels are also the source of the identity number, name and household
 * number that the store calls use, so changing what they display changes what is written.
 */
#include "moveout/frmqcren.h"

#include "aids/recordhistory.h"
#include "aids/recordlabels.h"
#include "moveout/confirmation.h"
#include "shell/characterlimit.h"
#include "shell/session.h"
#include "store/operations.h"
#include "ui_frmqcren.h"

namespace huji::moveout {

namespace {
// The screen's left edge, where its frames begin.
constexpr int kLeftMargin = 20;
}  // namespace

frmqcren::frmqcren() : ui_(std::make_unique<Ui::frmqcren>()) {
    // This creates the controls; the character limits, adopt and the history offer all work on
    // them and must follow.
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    const RecordControls controls{moveOutButton(),    moveOutCancelButton(), cancelLayoutCancelButton(),
                                  cancelButton(),     destinationBox(),      destinationMark(),
                                  destinationLabel(), movedOutFrame(),       notMovedOutOption(),
                                  movedOutOption(),   moveOutDateLabel()};
    // The order matters: adopt takes the move-out operation first and the cancellation second, and
    // binds them to the matching buttons. Both lambdas capture this and fetch their values when
    // the operator confirms, so they see the person shown then.
    adopt(
        controls, QStringLiteral("注销人口"),
        {[] { return new ts2(); },
         [this](store::Connection& db) { return store::operations::movePersonOut(db, currentActor(), movedOutRow()); },
         QStringLiteral("已经成功将此人迁出，仍可以查询到此人信息，但无法修改信息")},
        {[] { return new ts3(); },
         [this](store::Connection& db) { return store::operations::cancelPerson(db, currentActor(), idNumber()); },
         QStringLiteral("已经成功将此人注销")});
    // The lambda delays reading the identity number, whose label has not been filled with a person
    // while the constructor runs.
    offerRecordHistory(this, cancelButton(), kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Person, idNumber()};
    });
}

// Kept in this file because destroying ui_ needs the complete Ui type, which comes from the
// generated header included above.
frmqcren::~frmqcren() = default;

// The accessors from here on tie the design's numbered control names to their meaning. The rest of
// the class goes through them, so a control renumbered in the design is followed here.
QLabel* frmqcren::householdNumberLabel() const {
    return ui_->Label2;
}
QLabel* frmqcren::nameLabel() const {
    return ui_->Label38;
}
QLabel* frmqcren::idNumberLabel() const {
    return ui_->Label39;
}
QGroupBox* frmqcren::movedOutFrame() const {
    return ui_->Frame1;
}
QRadioButton* frmqcren::notMovedOutOption() const {
    return ui_->Option1;
}
QRadioButton* frmqcren::movedOutOption() const {
    return ui_->Option2;
}
QLabel* frmqcren::moveOutDateLabel() const {
    return ui_->Label26;
}
QLineEdit* frmqcren::destinationBox() const {
    return ui_->Text8;
}
QLabel* frmqcren::destinationLabel() const {
    return ui_->Label33;
}
QLabel* frmqcren::destinationMark() const {
    return ui_->Label25;
}
QPushButton* frmqcren::moveOutButton() const {
    return ui_->Command5;
}
QPushButton* frmqcren::moveOutCancelButton() const {
    return ui_->Command1;
}
QPushButton* frmqcren::cancelLayoutCancelButton() const {
    return ui_->Command2;
}
QPushButton* frmqcren::cancelButton() const {
    return ui_->Command3;
}
QLabel* frmqcren::relationLabel() const {
    return ui_->Label3;
}
QLabel* frmqcren::sexLabel() const {
    return ui_->Label4;
}
QLabel* frmqcren::ethnicGroupLabel() const {
    return ui_->Label8;
}
QLabel* frmqcren::nativePlaceLabel() const {
    return ui_->Label29;
}
QLabel* frmqcren::birthYearLabel() const {
    return ui_->Label30;
}
QLabel* frmqcren::birthMonthLabel() const {
    return ui_->Label31;
}
QLabel* frmqcren::birthDayLabel() const {
    return ui_->Label36;
}
QLabel* frmqcren::birthPlaceLabel() const {
    return ui_->Label34;
}
QLabel* frmqcren::educationLabel() const {
    return ui_->Label41;
}
QLabel* frmqcren::maritalStatusLabel() const {
    return ui_->Label6;
}
QLabel* frmqcren::occupationLabel() const {
    return ui_->Label40;
}
QLabel* frmqcren::employerLabel() const {
    return ui_->Label43;
}
QLabel* frmqcren::moveInDateLabel() const {
    return ui_->Label23;
}
QLabel* frmqcren::moveInFromLabel() const {
    return ui_->Label28;
}

// Each label is matched by field name, not by position, and the birth date is spread over three
// labels for year, month and day. Call this before the screen opens: both operations take the
// person from these labels.
void frmqcren::showPerson(const store::PersonRecord& person) {
    showPersonLabels({.householdNumber = householdNumberLabel(),
                      .name = nameLabel(),
                      .relation = relationLabel(),
                      .idNumber = idNumberLabel(),
                      .sex = sexLabel(),
                      .ethnicGroup = ethnicGroupLabel(),
                      .nativePlace = nativePlaceLabel(),
                      .birthYear = birthYearLabel(),
                      .birthMonth = birthMonthLabel(),
                      .birthDay = birthDayLabel(),
                      .birthPlace = birthPlaceLabel(),
                      .education = educationLabel(),
                      .maritalStatus = maritalStatusLabel(),
                      .occupation = occupationLabel(),
                      .employer = employerLabel(),
                      .moveInDate = moveInDateLabel(),
                      .moveInFrom = moveInFromLabel()},
                     person);
}

// Filled by position: move-out date, destination, name, identity number, household number. All
// five are texts, so two swapped values would not be noticed by the compiler.
store::MovedOutPerson frmqcren::movedOutRow() const {
    return {moveOutDateLabel()->text(), destination(), nameLabel()->text(), idNumber(), householdNumberLabel()->text()};
}

// The label is the screen's one store of the number; no copy of the PersonRecord is kept in a
// member.
QString frmqcren::idNumber() const {
    return idNumberLabel()->text();
}

}  // namespace huji::moveout
