#include "query/frmpeoplexg.h"

#include "aids/entryaids.h"
#include "aids/recordhistory.h"
#include "aids/refusal.h"
#include "query/recordlayout.h"
#include "rules/birthdate.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/persons.h"
#include "ui_frmpeoplexg.h"

namespace huji::query {

namespace {
// The screen's left edge, where its frames begin.
constexpr int kLeftMargin = 12;
}  // namespace

namespace {

const QString kNameTaken = QStringLiteral("此户中已有此人，不能修改为重名人员");
const QString kIdTaken = QStringLiteral("此身份证号已存在，不能修改为重复的身份证号");

bool sameCorrection(const store::PersonCorrection& a, const store::PersonCorrection& b) {
    return a.name == b.name && a.idNumber == b.idNumber && a.education == b.education &&
           a.maritalStatus == b.maritalStatus && a.occupation == b.occupation && a.employer == b.employer;
}

store::PersonCorrection correctableValues(const store::PersonRecord& person) {
    return {person.name, person.idNumber, person.education, person.maritalStatus, person.occupation, person.employer};
}

}  // namespace

frmpeoplexg::frmpeoplexg(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmpeoplexg>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    keepTypedText(ui_->Combo1);
    keepTypedText(ui_->Combo2);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmpeoplexg::saveCorrection);
    connect(ui_->Command3, &QPushButton::clicked, this, &frmpeoplexg::resetEntries);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmpeoplexg::leave);
    offerRecordHistory(this, ui_->Command1, kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Person, shownPerson_.idNumber};
    });
}

frmpeoplexg::~frmpeoplexg() = default;

void frmpeoplexg::showPerson(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& moveOut) {
    const bool movedOut = person.movedOut;
    showEditorOrDisplay(ui_->Text9, ui_->Label38, movedOut, ui_->Label6);
    showEditorOrDisplay(ui_->Text1, ui_->Label39, movedOut, ui_->Label28);
    showEditorOrDisplay(ui_->Combo1, ui_->Label41, movedOut, ui_->Label33);
    showEditorOrDisplay(ui_->Combo2, ui_->Label42, movedOut, ui_->Label35);
    showEditorOrDisplay(ui_->Text5, ui_->Label40, movedOut);
    showEditorOrDisplay(ui_->Text6, ui_->Label43, movedOut);
    if (movedOut) {
        showFact(ui_->Option2, ui_->Option1);
        for (QWidget* part : QList<QWidget*>{ui_->Frame5, ui_->Label27, ui_->Label26, ui_->Label25, ui_->Label37}) {
            part->setEnabled(true);
        }
        if (moveOut) {
            ui_->Label26->setText(moveOut->moveOutDate);
            ui_->Label37->setText(moveOut->destination);
        }
    } else {
        showFact(ui_->Option1, ui_->Option2);
    }
    ui_->Command3->setEnabled(!movedOut);
    ui_->Command2->setEnabled(!movedOut);
    shownPerson_ = person;
    ui_->Label2->setText(person.householdNumber);
    ui_->Label32->setText(person.moveInFrom);
    showValues();
}

void frmpeoplexg::showValues() {
    const store::PersonRecord& p = shownPerson_;
    showValue(ui_->Text9, ui_->Label38, p.name);
    ui_->Label3->setText(p.relation);
    showValue(ui_->Text1, ui_->Label39, p.idNumber);
    ui_->Label4->setText(p.sex);
    ui_->Label8->setText(p.ethnicGroup);
    ui_->Label29->setText(p.nativePlace);
    const rules::BirthDate born = rules::SplitBirthDate(p.birthDate);
    ui_->Label30->setText(born.year);
    ui_->Label31->setText(born.month);
    ui_->Label36->setText(born.day);
    ui_->Label34->setText(p.birthPlace);
    showValue(ui_->Combo1, ui_->Label41, p.education);
    showValue(ui_->Combo2, ui_->Label42, p.maritalStatus);
    showValue(ui_->Text5, ui_->Label40, p.occupation);
    showValue(ui_->Text6, ui_->Label43, p.employer);
    ui_->Label23->setText(p.moveInDate);
}

bool frmpeoplexg::uniqueValueAccepted(const UniqueValueRule& rule) {
    const QString typed = rule.box->text();
    if (typed.isEmpty()) {
        Refuse(this, rule.emptyMessage, kWarningTitle, {}, rule.box);
        return false;
    }
    // Compared as typed: a blank added to the shown value counts as a change and is looked up trimmed.
    if (typed == rule.shown) {
        return true;
    }
    bool taken = false;
    const bool looked = runOnRegister(this, [&](store::Connection& db) { taken = rule.taken(db, typed.trimmed()); });
    if (!looked) {
        return false;
    }
    if (taken) {
        if (rule.emptiedWhenTaken) {
            Refuse(this, rule.takenMessage, kWarningTitle, {rule.box}, rule.box);
        } else {
            Refuse(this, rule.takenMessage, kWarningTitle, {}, rule.box);
        }
        return false;
    }
    return true;
}

bool frmpeoplexg::nameAccepted() {
    return uniqueValueAccepted({ui_->Text9, shownPerson_.name, QStringLiteral("姓名不能为空"), kNameTaken, false,
                                [this](store::Connection& db, const QString& name) {
                                    return store::persons::nameExistsInHousehold(db, shownPerson_.householdNumber,
                                                                                 name);
                                }});
}

bool frmpeoplexg::idNumberAccepted() {
    return uniqueValueAccepted(
        {ui_->Text1, shownPerson_.idNumber, QStringLiteral("请输入身份证号"), kIdTaken, true,
         [](store::Connection& db, const QString& idNumber) { return store::persons::idExists(db, idNumber); }});
}

// A name or number another workstation took after the checks is refused as the check refuses it.
bool frmpeoplexg::refusesTakenKey(store::operations::Refusal taken) {
    switch (taken) {
        case store::operations::Refusal::NameInHousehold:
            Refuse(this, kNameTaken, kWarningTitle, {}, ui_->Text9);
            return true;
        case store::operations::Refusal::IdNumber:
            Refuse(this, kIdTaken, kWarningTitle, {ui_->Text1}, ui_->Text1);
            return true;
        // Another workstation moved the person out since they were shown: they can no longer be corrected.
        case store::operations::Refusal::PersonMovedOut:
            ShowMessage(this, QStringLiteral("此人已迁出，无法修改信息"), kWarningTitle);
            leaveAfterChange(this);
            return true;
        default:
            return false;
    }
}

bool frmpeoplexg::listChoicesAccepted() {
    return listChoiceAccepted(this, ui_->Combo1, QStringLiteral("请选择文化程度"),
                              QStringLiteral("请从下拉列表中选择文化程度")) &&
           listChoiceAccepted(this, ui_->Combo2, QStringLiteral("请选择婚姻状况"),
                              QStringLiteral("请从下拉列表中选择婚姻状况"));
}

store::PersonCorrection frmpeoplexg::typedCorrection() const {
    return {ui_->Text9->text(),         ui_->Text1->text(), ui_->Combo1->currentText(),
            ui_->Combo2->currentText(), ui_->Text5->text(), ui_->Text6->text()};
}

void frmpeoplexg::saveCorrection() {
    if (!nameAccepted() || !idNumberAccepted() || !listChoicesAccepted()) {
        return;
    }
    const store::PersonCorrection typed = typedCorrection();
    if (sameCorrection(typed, correctableValues(shownPerson_))) {
        return;
    }
    const store::PersonCorrection stored{typed.name.trimmed(), typed.idNumber.trimmed(),   typed.education,
                                         typed.maritalStatus,  typed.occupation.trimmed(), typed.employer.trimmed()};
    store::PersonRecord corrected = shownPerson_;
    corrected.idNumber = stored.idNumber;
    if (!PersonHintsAccepted(this, corrected, ui_->Text1, false)) {
        return;
    }
    store::operations::Refusal taken = store::operations::Refusal::None;
    const bool written = runOnRegister(this, [&](store::Connection& db) {
        taken = store::operations::correctPerson(db, currentActor(), shownPerson_, stored);
    });
    if (!written || refusesTakenKey(taken)) {
        return;
    }
    ShowMessage(this, QStringLiteral("人口信息修改成功"), kNoticeTitle);
    leaveAfterChange(this);
}

void frmpeoplexg::resetEntries() {
    showValues();
}

void frmpeoplexg::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
