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
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    const RecordControls controls{ui_->Command5, ui_->Command1, ui_->Command2, ui_->Command3, ui_->Text8,  ui_->Label25,
                                  ui_->Label33,  ui_->Frame1,   ui_->Option1,  ui_->Option2,  ui_->Label26};
    adopt(
        controls, QStringLiteral("注销人口"),
        {[] { return new ts2(); },
         [this](store::Connection& db) { return store::operations::movePersonOut(db, currentActor(), movedOutRow()); },
         QStringLiteral("已经成功将此人迁出，仍可以查询到此人信息，但无法修改信息")},
        {[] { return new ts3(); },
         [this](store::Connection& db) { return store::operations::cancelPerson(db, currentActor(), idNumber()); },
         QStringLiteral("已经成功将此人注销")});
    offerRecordHistory(this, ui_->Command3, kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Person, idNumber()};
    });
}

frmqcren::~frmqcren() = default;

void frmqcren::showPerson(const store::PersonRecord& person) {
    showPersonLabels(*ui_, person);
}

store::MovedOutPerson frmqcren::movedOutRow() const {
    return {ui_->Label26->text(), destination(), ui_->Label38->text(), idNumber(), ui_->Label2->text()};
}

QString frmqcren::idNumber() const {
    return ui_->Label39->text();
}

}  // namespace huji::moveout
