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
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    const RecordControls controls{ui_->Command4, ui_->Command1, ui_->Command2, ui_->Command3, ui_->Text4,  ui_->Label20,
                                  ui_->Label19,  ui_->Frame4,   ui_->Option1,  ui_->Option2,  ui_->Label13};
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
    offerRecordHistory(this, ui_->Command3, kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Household, householdNumber()};
    });
}

frmqchu::~frmqchu() = default;

void frmqchu::showHousehold(const store::HouseholdRecord& household) {
    showHouseholdLabels(*ui_, household);
    showMembers(this, household.number);
    // A household counts as moved in only when both the date and the origin are known.
    if (!ui_->Label18->text().isEmpty() && !ui_->Label9->text().isEmpty()) {
        ui_->Option4->setEnabled(false);
        ui_->Option3->setEnabled(true);
        ui_->Option3->setChecked(true);
    }
}

store::MovedOutHousehold frmqchu::movedOutRow() const {
    return {ui_->Label13->text(), destination(), householdNumber(), ui_->Label16->text()};
}

QString frmqchu::householdNumber() const {
    return ui_->Label3->text();
}

}  // namespace huji::moveout
