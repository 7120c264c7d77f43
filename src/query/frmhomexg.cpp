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
    keepTypedText(ui_->Combo1);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmhomexg::saveCorrection);
    connect(ui_->Command3, &QPushButton::clicked, this, &frmhomexg::resetEntries);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmhomexg::leave);
    offerRecordHistory(this, ui_->Command1, kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Household, shownHousehold_.number};
    });
}

frmhomexg::~frmhomexg() = default;

void frmhomexg::showHousehold(const store::HouseholdRecord& household,
                              const std::optional<store::MovedOutHousehold>& moveOut) {
    const bool movedOut = moveOut.has_value();
    showEditorOrDisplay(ui_->Combo1, ui_->Label20, movedOut, ui_->Label16);
    showEditorOrDisplay(ui_->Text2, ui_->Label21, movedOut, ui_->Label18);
    if (movedOut) {
        showFact(ui_->Option2, ui_->Option1);
        ui_->Label13->setText(moveOut->moveOutDate);
        ui_->Label19->setText(moveOut->destination);
    } else {
        showFact(ui_->Option1, ui_->Option2);
    }
    ui_->Command3->setEnabled(!movedOut);
    ui_->Command2->setEnabled(!movedOut);
    shownHousehold_ = household;
    showValues();
    showMembers(this, household.number);
    if (!household.moveInDate.isEmpty() && !household.moveInFrom.isEmpty()) {
        showFact(ui_->Option3, ui_->Option4);
    }
}

void frmhomexg::showValues() {
    ui_->Label3->setText(shownHousehold_.number);
    ui_->Label7->setText(shownHousehold_.registrationDate);
    showValue(ui_->Combo1, ui_->Label20, shownHousehold_.category);
    ui_->Label11->setText(shownHousehold_.headName);
    showValue(ui_->Text2, ui_->Label21, shownHousehold_.address);
    ui_->Label9->setText(shownHousehold_.moveInDate);
    ui_->Label17->setText(shownHousehold_.moveInFrom);
}

void frmhomexg::saveCorrection() {
    if (!listChoiceAccepted(this, ui_->Combo1, QStringLiteral("户别不能为空"),
                            QStringLiteral("请从下拉列表中选择户别"))) {
        return;
    }
    if (ui_->Text2->text().isEmpty()) {
        Refuse(this, QStringLiteral("家庭住址不能为空"), kWarningTitle, {}, ui_->Text2);
        return;
    }
    const QString category = ui_->Combo1->currentText();
    if (category == shownHousehold_.category && ui_->Text2->text() == shownHousehold_.address) {
        return;
    }
    store::operations::Refusal refusal = store::operations::Refusal::None;
    const bool written = runOnRegister(this, [&](store::Connection& db) {
        refusal = store::operations::correctHousehold(db, currentActor(), shownHousehold_, category,
                                                      ui_->Text2->text().trimmed());
    });
    if (!written) {
        return;
    }
    // Another workstation moved the household out since it was shown: it can no longer be corrected.
    if (refusal != store::operations::Refusal::None) {
        ShowMessage(this, QStringLiteral("此户已迁出，无法修改信息"), kWarningTitle);
        leaveAfterChange(this);
        return;
    }
    ShowMessage(this, QStringLiteral("户口信息修改成功"), kNoticeTitle);
    leaveAfterChange(this);
}

void frmhomexg::resetEntries() {
    showValues();
}

void frmhomexg::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
