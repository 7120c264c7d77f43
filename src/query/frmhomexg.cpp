/*
 * Shows one household's record and lets its category and address be corrected while the household
 * is still registered here. showHousehold() must come first: it stores the record in
 * shownHousehold_, which showValues() displays, resetEntries() returns to, saveCorrection()
 * compares against and the history button takes its number from. A household that has moved out is
 * shown for reading only. After a save, or a refusal by the register, the screen is left rather
 * than refreshed.
 */
#include "query/frmhomexg.h"

#include "aids/householdmembers.h"
#include "aids/recordhistory.h"
#include "aids/refusal.h"
#include "query/recordlayout.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/connection.h"
#include "store/operations.h"
#include "ui_frmhomexg.h"

namespace huji::query {

namespace {
// The screen's left edge, where its frames begin.
constexpr int kLeftMargin = 12;
}  // namespace

frmhomexg::frmhomexg(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmhomexg>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    keepTypedText(categoryCombo());
    connect(saveButton(), &QPushButton::clicked, this, &frmhomexg::saveCorrection);
    connect(resetButton(), &QPushButton::clicked, this, &frmhomexg::resetEntries);
    connect(closeButton(), &QPushButton::clicked, this, &frmhomexg::leave);
    // Passes a function rather than a number, because no household has been shown yet during
    // construction; the number is read from shownHousehold_ when the function is called.
    offerRecordHistory(this, closeButton(), kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Household, shownHousehold_.number};
    });
}

frmhomexg::~frmhomexg() = default;

QRadioButton* frmhomexg::notMovedOutOption() const {
    return ui_->Option1;
}
QRadioButton* frmhomexg::movedOutOption() const {
    return ui_->Option2;
}
QRadioButton* frmhomexg::moveInOption() const {
    return ui_->Option3;
}
QRadioButton* frmhomexg::noMoveInOption() const {
    return ui_->Option4;
}
QLabel* frmhomexg::numberLabel() const {
    return ui_->Label3;
}
QLabel* frmhomexg::registrationDateLabel() const {
    return ui_->Label7;
}
QComboBox* frmhomexg::categoryCombo() const {
    return ui_->Combo1;
}
QLabel* frmhomexg::categoryLabel() const {
    return ui_->Label20;
}
QLabel* frmhomexg::categoryMark() const {
    return ui_->Label16;
}
QLabel* frmhomexg::headNameLabel() const {
    return ui_->Label11;
}
QLineEdit* frmhomexg::addressBox() const {
    return ui_->Text2;
}
QLabel* frmhomexg::addressLabel() const {
    return ui_->Label21;
}
QLabel* frmhomexg::addressMark() const {
    return ui_->Label18;
}
QLabel* frmhomexg::moveInDateLabel() const {
    return ui_->Label9;
}
QLabel* frmhomexg::moveInFromLabel() const {
    return ui_->Label17;
}
QLabel* frmhomexg::moveOutDateLabel() const {
    return ui_->Label13;
}
QLabel* frmhomexg::moveOutToLabel() const {
    return ui_->Label19;
}
QPushButton* frmhomexg::closeButton() const {
    return ui_->Command1;
}
QPushButton* frmhomexg::saveButton() const {
    return ui_->Command2;
}
QPushButton* frmhomexg::resetButton() const {
    return ui_->Command3;
}

// An empty moveOut means the household has not moved out. That one fact decides whether category
// and address appear as editors or as plain labels, which option is marked and whether the buttons
// work.
void frmhomexg::showHousehold(const store::HouseholdRecord& household,
                              const std::optional<store::MovedOutHousehold>& moveOut) {
    const bool movedOut = moveOut.has_value();
    showEditorOrDisplay(categoryCombo(), categoryLabel(), movedOut, categoryMark());
    showEditorOrDisplay(addressBox(), addressLabel(), movedOut, addressMark());
    if (movedOut) {
        showFact(movedOutOption(), notMovedOutOption());
        moveOutDateLabel()->setText(moveOut->moveOutDate);
        moveOutToLabel()->setText(moveOut->destination);
    } else {
        showFact(notMovedOutOption(), movedOutOption());
    }
    resetButton()->setEnabled(!movedOut);
    saveButton()->setEnabled(!movedOut);
    // Has to be set before showValues(), which takes no argument and reads everything from this
    // copy.
    shownHousehold_ = household;
    showValues();
    showMembers(this, household.number);
    // A move-in is marked only when both its date and its origin are recorded; a date alone is not
    // enough.
    if (!household.moveInDate.isEmpty() && !household.moveInFrom.isEmpty()) {
        showFact(moveInOption(), noMoveInOption());
    }
}

// Serves the first showing and the reset alike, since it draws on the stored record and not on
// what the boxes hold.
void frmhomexg::showValues() {
    numberLabel()->setText(shownHousehold_.number);
    registrationDateLabel()->setText(shownHousehold_.registrationDate);
    showValue(categoryCombo(), categoryLabel(), shownHousehold_.category);
    headNameLabel()->setText(shownHousehold_.headName);
    showValue(addressBox(), addressLabel(), shownHousehold_.address);
    moveInDateLabel()->setText(shownHousehold_.moveInDate);
    moveInFromLabel()->setText(shownHousehold_.moveInFrom);
}

void frmhomexg::saveCorrection() {
    if (!listChoiceAccepted(this, categoryCombo(), QStringLiteral("户别不能为空"),
                            QStringLiteral("请从下拉列表中选择户别"))) {
        return;
    }
    if (addressBox()->text().isEmpty()) {
        refuseEntry(this, QStringLiteral("家庭住址不能为空"), kWarningTitle, {}, addressBox());
        return;
    }
    const QString category = categoryCombo()->currentText();
    // With neither value changed there is nothing to write: the register is not touched and the
    // screen stays open.
    if (category == shownHousehold_.category && addressBox()->text() == shownHousehold_.address) {
        return;
    }
    // Filled in by the function below through its reference capture, and meaningful only once
    // runOnRegister() has returned true.
    store::operations::Refusal refusal = store::operations::Refusal::None;
    // The record as it was shown goes along with the new values, so correctHousehold() is given
    // both the old state and the wanted one.
    const bool written = runOnRegister(this, [&](store::Connection& db) {
        refusal = store::operations::correctHousehold(db, currentActor(), shownHousehold_, category,
                                                      addressBox()->text().trimmed());
    });
    // The screen stays open with the entries in place, so the operator can save again without
    // retyping.
    if (!written) {
        return;
    }
    // Another workstation moved the household out since it was shown: it can no longer be corrected.
    if (refusal != store::operations::Refusal::None) {
        // The message comes before leaving because this screen is its parent, and nothing here
        // uses the screen after leaveAfterChange().
        ShowMessage(this, QStringLiteral("此户已迁出，无法修改信息"), kWarningTitle);
        leaveAfterChange(this);
        return;
    }
    ShowMessage(this, QStringLiteral("户口信息修改成功"), kNoticeTitle);
    leaveAfterChange(this);
}

// Restores the values from memory without reading the register, so a change made at another
// workstation since does not appear.
void frmhomexg::resetEntries() {
    showValues();
}

// Closing writes nothing; the leaveAfterChange() route is kept for when a save was made or
// refused.
void frmhomexg::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
