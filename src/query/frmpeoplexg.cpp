/*
 * Shows one person's record and writes corrections to six of its values. showPerson picks the
 * editable or the read-only layout, keeps a copy of the record in shownPerson_ and has showValues
 * fill the controls from it. That copy is what later steps measure against: the checks skip
 * unchanged values, saveCorrection compares the entries with it and hands it to the write, and a
 * reset refills the screen from it. showPerson therefore has to run before the buttons are of use.
 * A save passes through the entry checks, the comparison, the hints and the write, and stops at
 * the first one that does not let it on.
 */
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

// Both texts are used twice, by the check before the write and by refusesTakenKey after it, so
// that the operator reads the same words whichever of the two finds the duplicate.
const QString kNameTaken = QStringLiteral("此户中已有此人，不能修改为重名人员");
const QString kIdTaken = QStringLiteral("此身份证号已存在，不能修改为重复的身份证号");

// Compares the texts exactly, blanks included, so the caller decides whether typed or trimmed
// values are compared.
bool sameCorrection(const store::PersonCorrection& a, const store::PersonCorrection& b) {
    return a.name == b.name && a.idNumber == b.idNumber && a.education == b.education &&
           a.maritalStatus == b.maritalStatus && a.occupation == b.occupation && a.employer == b.employer;
}

// The values are matched to the fields of PersonCorrection by position. They are all texts, so two
// of them swapped would still compile and end up in the wrong fields; typedCorrection and
// saveCorrection rely on the same order.
store::PersonCorrection correctableValues(const store::PersonRecord& person) {
    return {person.name, person.idNumber, person.education, person.maritalStatus, person.occupation, person.employer};
}

}  // namespace

frmpeoplexg::frmpeoplexg(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmpeoplexg>()) {
    // Has to come first: the accessors used below return pointers that setupUi fills in.
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    keepTypedText(educationCombo());
    keepTypedText(maritalStatusCombo());
    connect(saveButton(), &QPushButton::clicked, this, &frmpeoplexg::saveCorrection);
    connect(resetButton(), &QPushButton::clicked, this, &frmpeoplexg::resetEntries);
    connect(closeButton(), &QPushButton::clicked, this, &frmpeoplexg::leave);
    // The ID number is read from shownPerson_ when the function is called, not now, because no
    // person has been shown yet while the screen is being built.
    offerRecordHistory(this, closeButton(), kLeftMargin, [this] {
        return HistoryRecord{store::oplog::RecordKind::Person, shownPerson_.idNumber};
    });
}

// Defined here rather than in the header because the unique_ptr needs the complete Ui::frmpeoplexg
// to delete it, and the header only declares that class.
frmpeoplexg::~frmpeoplexg() = default;

// This accessor and those after it tie the design's numbered control names to what the controls
// hold. The rest of the code goes through them, so a control renamed in the design needs a change
// in one place here.
QRadioButton* frmpeoplexg::notMovedOutOption() const {
    return ui_->Option1;
}
QRadioButton* frmpeoplexg::movedOutOption() const {
    return ui_->Option2;
}
QLabel* frmpeoplexg::householdNumberLabel() const {
    return ui_->Label2;
}
QLabel* frmpeoplexg::relationLabel() const {
    return ui_->Label3;
}
QLineEdit* frmpeoplexg::nameBox() const {
    return ui_->Text9;
}
QLabel* frmpeoplexg::nameLabel() const {
    return ui_->Label38;
}
QLabel* frmpeoplexg::nameMark() const {
    return ui_->Label6;
}
QLineEdit* frmpeoplexg::idNumberBox() const {
    return ui_->Text1;
}
QLabel* frmpeoplexg::idNumberLabel() const {
    return ui_->Label39;
}
QLabel* frmpeoplexg::idNumberMark() const {
    return ui_->Label28;
}
QLabel* frmpeoplexg::sexLabel() const {
    return ui_->Label4;
}
QLabel* frmpeoplexg::ethnicGroupLabel() const {
    return ui_->Label8;
}
QLabel* frmpeoplexg::nativePlaceLabel() const {
    return ui_->Label29;
}
QLabel* frmpeoplexg::birthYearLabel() const {
    return ui_->Label30;
}
QLabel* frmpeoplexg::birthMonthLabel() const {
    return ui_->Label31;
}
QLabel* frmpeoplexg::birthDayLabel() const {
    return ui_->Label36;
}
QLabel* frmpeoplexg::birthPlaceLabel() const {
    return ui_->Label34;
}
QComboBox* frmpeoplexg::educationCombo() const {
    return ui_->Combo1;
}
QLabel* frmpeoplexg::educationLabel() const {
    return ui_->Label41;
}
QLabel* frmpeoplexg::educationMark() const {
    return ui_->Label33;
}
QComboBox* frmpeoplexg::maritalStatusCombo() const {
    return ui_->Combo2;
}
QLabel* frmpeoplexg::maritalStatusLabel() const {
    return ui_->Label42;
}
QLabel* frmpeoplexg::maritalStatusMark() const {
    return ui_->Label35;
}
QLineEdit* frmpeoplexg::occupationBox() const {
    return ui_->Text5;
}
QLabel* frmpeoplexg::occupationLabel() const {
    return ui_->Label40;
}
QLineEdit* frmpeoplexg::employerBox() const {
    return ui_->Text6;
}
QLabel* frmpeoplexg::employerLabel() const {
    return ui_->Label43;
}
QLabel* frmpeoplexg::moveInDateLabel() const {
    return ui_->Label23;
}
QLabel* frmpeoplexg::moveInFromLabel() const {
    return ui_->Label32;
}
QGroupBox* frmpeoplexg::moveOutFrame() const {
    return ui_->Frame5;
}
QLabel* frmpeoplexg::moveOutDateCaption() const {
    return ui_->Label27;
}
QLabel* frmpeoplexg::moveOutDateLabel() const {
    return ui_->Label26;
}
QLabel* frmpeoplexg::moveOutToCaption() const {
    return ui_->Label25;
}
QLabel* frmpeoplexg::moveOutToLabel() const {
    return ui_->Label37;
}
QPushButton* frmpeoplexg::closeButton() const {
    return ui_->Command1;
}
QPushButton* frmpeoplexg::saveButton() const {
    return ui_->Command2;
}
QPushButton* frmpeoplexg::resetButton() const {
    return ui_->Command3;
}

void frmpeoplexg::showPerson(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& moveOut) {
    // The person's own row decides the layout, not the presence of moveOut, so a moved-out person
    // without a move-out row is still read-only.
    const bool movedOut = person.movedOut;
    showEditorOrDisplay(nameBox(), nameLabel(), movedOut, nameMark());
    showEditorOrDisplay(idNumberBox(), idNumberLabel(), movedOut, idNumberMark());
    showEditorOrDisplay(educationCombo(), educationLabel(), movedOut, educationMark());
    showEditorOrDisplay(maritalStatusCombo(), maritalStatusLabel(), movedOut, maritalStatusMark());
    // Occupation and employer have no required mark, and the save does not insist on them: they
    // may be left empty.
    showEditorOrDisplay(occupationBox(), occupationLabel(), movedOut);
    showEditorOrDisplay(employerBox(), employerLabel(), movedOut);
    if (movedOut) {
        showFact(movedOutOption(), notMovedOutOption());
        for (QWidget* part : QList<QWidget*>{moveOutFrame(), moveOutDateCaption(), moveOutDateLabel(),
                                             moveOutToCaption(), moveOutToLabel()}) {
            part->setEnabled(true);
        }
        // Without a move-out row the two labels keep the text they had.
        if (moveOut) {
            moveOutDateLabel()->setText(moveOut->moveOutDate);
            moveOutToLabel()->setText(moveOut->destination);
        }
    } else {
        showFact(notMovedOutOption(), movedOutOption());
    }
    // With both buttons disabled, a moved-out person's record cannot be reset or saved by a click.
    resetButton()->setEnabled(!movedOut);
    saveButton()->setEnabled(!movedOut);
    // Must be set before showValues, which reads the record from here and not from the parameter.
    shownPerson_ = person;
    // These two labels are filled here only; showValues, which a reset repeats, fills the others.
    householdNumberLabel()->setText(person.householdNumber);
    moveInFromLabel()->setText(person.moveInFrom);
    showValues();
}

void frmpeoplexg::showValues() {
    const store::PersonRecord& p = shownPerson_;
    showValue(nameBox(), nameLabel(), p.name);
    relationLabel()->setText(p.relation);
    showValue(idNumberBox(), idNumberLabel(), p.idNumber);
    sexLabel()->setText(p.sex);
    ethnicGroupLabel()->setText(p.ethnicGroup);
    nativePlaceLabel()->setText(p.nativePlace);
    // The date is stored as one text and shown in three labels: 1985037 stands for year 1985,
    // month 03 and day 7, the day having no leading zero.
    const rules::BirthDate born = rules::splitBirthDate(p.birthDate);
    birthYearLabel()->setText(born.year);
    birthMonthLabel()->setText(born.month);
    birthDayLabel()->setText(born.day);
    birthPlaceLabel()->setText(p.birthPlace);
    showValue(educationCombo(), educationLabel(), p.education);
    showValue(maritalStatusCombo(), maritalStatusLabel(), p.maritalStatus);
    showValue(occupationBox(), occupationLabel(), p.occupation);
    showValue(employerBox(), employerLabel(), p.employer);
    moveInDateLabel()->setText(p.moveInDate);
}

// Tests from cheap to costly: an empty box is refused, an unchanged value passes without a lookup,
// and only a changed one is searched in the register.
bool frmpeoplexg::uniqueValueAccepted(const UniqueValueRule& rule) {
    const QString typed = rule.box->text();
    if (typed.isEmpty()) {
        refuseEntry(this, rule.emptyMessage, kWarningTitle, {}, rule.box);
        return false;
    }
    // Compared as typed: a blank added to the shown value counts as a change and is looked up trimmed.
    if (typed == rule.shown) {
        // The lookup must be skipped here, since the person's own row holds this value and would
        // make it look taken.
        return true;
    }
    // Set inside the callback, so it means something only when runOnRegister returned true.
    bool taken = false;
    const bool looked = runOnRegister(this, [&](store::Connection& db) { taken = rule.taken(db, typed.trimmed()); });
    if (!looked) {
        // A failed lookup refuses the save, because it is not known whether the value is free.
        return false;
    }
    if (taken) {
        if (rule.emptiedWhenTaken) {
            refuseEntry(this, rule.takenMessage, kWarningTitle, {rule.box}, rule.box);
        } else {
            refuseEntry(this, rule.takenMessage, kWarningTitle, {}, rule.box);
        }
        return false;
    }
    return true;
}

// A name has to be unique within the person's household only, so the lookup is given the household
// number. A taken name stays in the box to be edited.
bool frmpeoplexg::nameAccepted() {
    return uniqueValueAccepted({nameBox(), shownPerson_.name, QStringLiteral("姓名不能为空"), kNameTaken, false,
                                [this](store::Connection& db, const QString& name) {
                                    return store::persons::nameExistsInHousehold(db, shownPerson_.householdNumber,
                                                                                 name);
                                }});
}

// The lookup names no household: an ID number may occur once in the whole register. A taken number
// is emptied from the box, unlike a taken name.
bool frmpeoplexg::idNumberAccepted() {
    return uniqueValueAccepted(
        {idNumberBox(), shownPerson_.idNumber, QStringLiteral("请输入身份证号"), kIdTaken, true,
         [](store::Connection& db, const QString& idNumber) { return store::persons::idExists(db, idNumber); }});
}

// A name or number another workstation took after the checks is refused as the check refuses it.
bool frmpeoplexg::refusesTakenKey(store::operations::Refusal taken) {
    switch (taken) {
        case store::operations::Refusal::NameInHousehold:
            refuseEntry(this, kNameTaken, kWarningTitle, {}, nameBox());
            return true;
        case store::operations::Refusal::IdNumber:
            refuseEntry(this, kIdTaken, kWarningTitle, {idNumberBox()}, idNumberBox());
            return true;
        // Another workstation moved the person out since they were shown: they can no longer be corrected.
        case store::operations::Refusal::PersonMovedOut:
            ShowMessage(this, QStringLiteral("此人已迁出，无法修改信息"), kWarningTitle);
            leaveAfterChange(this);
            // True stops saveCorrection, which would otherwise report success and leave the screen
            // a second time.
            return true;
        default:
            // Refusal::None ends here and lets saveCorrection go on to its success message.
            return false;
    }
}

bool frmpeoplexg::listChoicesAccepted() {
    // The second check runs only when the first has passed, so the operator gets one warning at a
    // time. A stored value that is not in the list is shown all the same, but has to be replaced
    // by a listed one before the record can be saved.
    return listChoiceAccepted(this, educationCombo(), QStringLiteral("请选择文化程度"),
                              QStringLiteral("请从下拉列表中选择文化程度")) &&
           listChoiceAccepted(this, maritalStatusCombo(), QStringLiteral("请选择婚姻状况"),
                              QStringLiteral("请从下拉列表中选择婚姻状况"));
}

// Returns the entries untrimmed, in the field order of PersonCorrection.
store::PersonCorrection frmpeoplexg::typedCorrection() const {
    return {nameBox()->text(),
            idNumberBox()->text(),
            educationCombo()->currentText(),
            maritalStatusCombo()->currentText(),
            occupationBox()->text(),
            employerBox()->text()};
}

void frmpeoplexg::saveCorrection() {
    // Evaluated from left to right and stopped at the first refusal, which has already been
    // reported.
    if (!nameAccepted() || !idNumberAccepted() || !listChoicesAccepted()) {
        return;
    }
    const store::PersonCorrection typed = typedCorrection();
    // Nothing was changed, so nothing is written and the screen stays open without a message. The
    // comparison is made before trimming: an occupation shown as 教师 and typed with a blank after
    // it counts as changed, and is then stored as 教师.
    if (sameCorrection(typed, correctableValues(shownPerson_))) {
        return;
    }
    // The two list values need no trimming, having just been found among the list's items exactly
    // as typed.
    const store::PersonCorrection stored{typed.name.trimmed(), typed.idNumber.trimmed(),   typed.education,
                                         typed.maritalStatus,  typed.occupation.trimmed(), typed.employer.trimmed()};
    // The hints are given the shown record with only the new ID number put in; the other
    // corrections are not part of this copy.
    store::PersonRecord corrected = shownPerson_;
    corrected.idNumber = stored.idNumber;
    if (!personHintsAccepted(this, corrected, idNumberBox(), false)) {
        return;
    }
    store::operations::Refusal taken = store::operations::Refusal::None;
    const bool written = runOnRegister(this, [&](store::Connection& db) {
        // The record as shown goes along with the new values because the ID number may itself be
        // changing, so the new one could not be used to find the row.
        taken = store::operations::correctPerson(db, currentActor(), shownPerson_, stored);
    });
    // The order matters: the refusal is worth reading only when the work on the register has
    // succeeded.
    if (!written || refusesTakenKey(taken)) {
        return;
    }
    ShowMessage(this, QStringLiteral("人口信息修改成功"), kNoticeTitle);
    leaveAfterChange(this);
}

void frmpeoplexg::resetEntries() {
    // Puts back the record as it was shown, without reading the register again; what was typed is
    // lost.
    showValues();
}

void frmpeoplexg::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
