// The person form's entries: its controls, the birth-date lists, the checks, and the record they make.
#include "registration/frmpeople.h"

#include <QDate>

#include "aids/entryaids.h"
#include "aids/refusal.h"
#include "registration/frmhome.h"
#include "registration/householdnumber.h"
#include "rules/birthdate.h"
#include "rules/householdnumber.h"
#include "rules/idnumber.h"
#include "shell/guard.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "store/operations.h"
#include "store/persons.h"
#include "ui_frmpeople.h"

namespace huji::registration {

namespace {
const QString kIdTaken = QStringLiteral("此身份证号已存在，不能重复添加");
const QString kNameTaken = QStringLiteral("此户中已有此人，不能重复添加");
const QString kHeadRelation = QStringLiteral("户主");
// Text of a day entry that the chosen month lacks; birthDateMissing takes it as no day.
const QString kNoDay = QStringLiteral("-");
// Bounds of the year list, both included: 151 entries, with 2000 at index 100. A birth year
// outside them is not filled in from the identity number.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2050;
// The day list keeps this many entries in every month once it is built, so that an entry's index
// is the day less one.
constexpr int kDayEntries = 31;

// Year 0 stands for a year not chosen yet and gives February 28 days. For month 2, the year 2000
// gives 29 and 1900 gives 28; the default serves the months of 31 days.
int daysInMonth(int month, int year) {
    switch (month) {
        case 2:
            return year > 0 && QDate::isLeapYear(year) ? 29 : 28;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        default:
            return 31;
    }
}

// The caption on the chosen button is itself the value stored, so rewording a button changes what
// new records hold. Empty when neither is chosen, which the checks refuse for sex and marital
// status.
QString chosenCaption(const QAbstractButton* first, const QAbstractButton* second) {
    if (first->isChecked()) {
        return first->text();
    }
    return second->isChecked() ? second->text() : QString();
}
}  // namespace

// These accessors are the only code of the class that uses the design's control names, so a
// control renamed in the design is changed in one place.
QLabel* frmpeople::householdPrefixLabel() const {
    return ui_->Label2;
}
QLabel* frmpeople::householdSerialLabel() const {
    return ui_->Label4;
}
QLineEdit* frmpeople::nameBox() const {
    return ui_->Text9;
}
QLabel* frmpeople::nameMark() const {
    return ui_->Label6;
}
QLineEdit* frmpeople::relationBox() const {
    return ui_->Text10;
}
QLabel* frmpeople::relationMark() const {
    return ui_->Label8;
}
QLineEdit* frmpeople::idNumberBox() const {
    return ui_->Text1;
}
QRadioButton* frmpeople::maleOption() const {
    return ui_->Option1;
}
QRadioButton* frmpeople::femaleOption() const {
    return ui_->Option2;
}
QLineEdit* frmpeople::ethnicGroupBox() const {
    return ui_->Text2;
}
QLineEdit* frmpeople::nativePlaceBox() const {
    return ui_->Text3;
}
QComboBox* frmpeople::birthYearCombo() const {
    return ui_->Combo2;
}
QComboBox* frmpeople::birthMonthCombo() const {
    return ui_->Combo3;
}
QComboBox* frmpeople::birthDayCombo() const {
    return ui_->Combo4;
}
QLineEdit* frmpeople::birthPlaceBox() const {
    return ui_->Text4;
}
QComboBox* frmpeople::educationCombo() const {
    return ui_->Combo1;
}
// The numbering runs backwards here: Option4 is the unmarried choice and Option3 the married one.
QRadioButton* frmpeople::unmarriedOption() const {
    return ui_->Option4;
}
QRadioButton* frmpeople::marriedOption() const {
    return ui_->Option3;
}
QLineEdit* frmpeople::occupationBox() const {
    return ui_->Text5;
}
QLineEdit* frmpeople::employerBox() const {
    return ui_->Text6;
}
QGroupBox* frmpeople::moveInFrame() const {
    return ui_->Frame4;
}
QLabel* frmpeople::moveInDateCaption() const {
    return ui_->Label24;
}
QLabel* frmpeople::moveInDateLabel() const {
    return ui_->Label23;
}
QLabel* frmpeople::moveInFromCaption() const {
    return ui_->Label22;
}
QLineEdit* frmpeople::moveInFromBox() const {
    return ui_->Text7;
}
QLabel* frmpeople::moveInFromMark() const {
    return ui_->Label37;
}
QPushButton* frmpeople::moveOutButton() const {
    return ui_->Command5;
}
QGroupBox* frmpeople::moveOutFrame() const {
    return ui_->Frame5;
}
QLabel* frmpeople::moveOutDateCaption() const {
    return ui_->Label27;
}
QLabel* frmpeople::moveOutDateLabel() const {
    return ui_->Label26;
}
QLabel* frmpeople::moveOutToCaption() const {
    return ui_->Label25;
}
QLineEdit* frmpeople::moveOutToBox() const {
    return ui_->Text8;
}
QLabel* frmpeople::moveOutToMark() const {
    return ui_->Label36;
}
QPushButton* frmpeople::backButton() const {
    return ui_->Command1;
}
QPushButton* frmpeople::leaveButton() const {
    return ui_->Command2;
}
QPushButton* frmpeople::headResetButton() const {
    return ui_->Command3;
}
QPushButton* frmpeople::addAfterCreateResetButton() const {
    return ui_->Command7;
}
QPushButton* frmpeople::addToExistingResetButton() const {
    return ui_->Command10;
}
QPushButton* frmpeople::moveInResetButton() const {
    return ui_->Command8;
}
QPushButton* frmpeople::createHouseholdButton() const {
    return ui_->Command4;
}
QPushButton* frmpeople::addPersonButton() const {
    return ui_->Command6;
}
QPushButton* frmpeople::moveInPersonButton() const {
    return ui_->Command9;
}

// The head's name comes from the household form and the relation is fixed; the lists start unchosen.
void frmpeople::setUpHeadEntries() {
    nameBox()->setReadOnly(true);
    relationBox()->setText(kHeadRelation);
    relationBox()->setReadOnly(true);
    // enterMemberMode shows the first two marks again and setUpMoveIn the third; the move-out mark
    // stays hidden.
    for (QWidget* star : {nameMark(), relationMark(), moveInFromMark(), moveOutToMark()}) {
        star->hide();
    }
    educationCombo()->setCurrentIndex(-1);
    birthMonthCombo()->setCurrentIndex(-1);
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        birthYearCombo()->addItem(QString::number(year));
    }
    // Adding the first item to an empty combo box selects it, so the choice is cleared after the
    // loop; a year left selected would stop fillBirthDateFromNumber.
    birthYearCombo()->setCurrentIndex(-1);
}

// Birth date

void frmpeople::rebuildDayList() {
    // The month comes from the list position, January at 0, so an unchosen month gives 0 and
    // leaves the day list as it is.
    const int month = birthMonthCombo()->currentIndex() + 1;
    if (month < 1) {
        return;
    }
    const int year = birthYearCombo()->currentIndex() < 0 ? 0 : birthYearCombo()->currentText().toInt();
    const int days = daysInMonth(month, year);
    // Taken before entries are added, since the first one added to an empty list would become the
    // choice; it is put back below, -1 included.
    const int chosen = birthDayCombo()->currentIndex();
    while (birthDayCombo()->count() < kDayEntries) {
        birthDayCombo()->addItem(QString());
    }
    // Rewritten in place, so a chosen day stays chosen, or reads "-" when the month lacks it.
    for (int day = 1; day <= kDayEntries; ++day) {
        // With day 31 chosen, at index 30, a change to April makes that entry read "-", and a
        // change to May makes it read 31 again.
        birthDayCombo()->setItemText(day - 1, day <= days ? QString::number(day) : kNoDay);
    }
    birthDayCombo()->setCurrentIndex(chosen);
}

bool frmpeople::birthDateUntouched() const {
    return birthYearCombo()->currentIndex() < 0 && birthMonthCombo()->currentIndex() < 0 &&
           birthDayCombo()->currentIndex() < 0;
}

// A sound number spares the clerk the three lists; a date already chosen, even in part, is the clerk's.
void frmpeople::fillBirthDateFromNumber() {
    // A fill counts as a choice too, so later edits of the number leave the date alone.
    if (!birthDateUntouched()) {
        return;
    }
    const std::optional<QDate> today = rules::readDateText(DateText());
    const std::optional<QDate> born =
        rules::birthDateOfSoundNumber(idNumberBox()->text().trimmed(), today.value_or(QDate()));
    // Here -1 stands both for no date from the number and for a year outside the list; the lists
    // are then left wholly unchosen rather than filled in part.
    const int year = born ? birthYearCombo()->findText(QString::number(born->year())) : -1;
    if (year < 0) {
        return;
    }
    // The order matters: rebuildDayList reads the year and month, and the day can be selected only
    // once its entry exists. It is called by hand because setCurrentIndex does not emit activated.
    // A birth date of 29 February 2000 gives year index 100, month index 1, a list of 29 days and
    // day index 28.
    birthYearCombo()->setCurrentIndex(year);
    birthMonthCombo()->setCurrentIndex(born->month() - 1);
    rebuildDayList();
    birthDayCombo()->setCurrentIndex(born->day() - 1);
}

// An entry reading "-" has an index like the others, so the index alone would let 31 April
// through.
bool frmpeople::birthDateMissing() const {
    return birthYearCombo()->currentIndex() < 0 || birthMonthCombo()->currentIndex() < 0 ||
           birthDayCombo()->currentIndex() < 0 || birthDayCombo()->currentText() == kNoDay;
}

// Joins the texts as they stand, so it gives a whole date only when birthDateMissing is false.
QString frmpeople::BirthDateText() const {
    return rules::JoinBirthDate(
        {birthYearCombo()->currentText(), birthMonthCombo()->currentText(), birthDayCombo()->currentText()});
}

// Checking

QString frmpeople::householdNumber() const {
    // Read from the labels, so the duplicate-name check and the record written use the number the
    // clerk sees.
    return rules::AssembleHouseholdNumber(householdPrefixLabel()->text(), householdSerialLabel()->text());
}

// The result is always false, so that a check can warn and fail in one return statement.
bool frmpeople::refuse(const QString& message, QLineEdit* focus) {
    refuseEntry(this, message, kWarningTitle, {}, focus);
    return false;
}

bool frmpeople::refuseAndEmpty(const QString& message, QLineEdit* box) {
    refuseEntry(this, message, kWarningTitle, {box}, box);
    return false;
}

bool frmpeople::ValidatePersonFields() {
    // A head's name and relation are read-only on this form, so only a member's are checked.
    if (mode_ != Mode::Head) {
        if (nameBox()->text().isEmpty()) {
            return refuse(QStringLiteral("请输入姓名"), nameBox());
        }
        bool nameTaken = false;
        // A lookup that could not be run fails the check: without an answer the name is not taken
        // as free.
        if (!runOnRegister(this, [&](store::Connection& db) {
                nameTaken = store::persons::nameExistsInHousehold(db, householdNumber(), nameBox()->text().trimmed());
            })) {
            return false;
        }
        if (nameTaken) {
            return refuseAndEmpty(kNameTaken, nameBox());
        }
        if (relationBox()->text().isEmpty()) {
            return refuse(QStringLiteral("请输入与户主关系"), relationBox());
        }
        // Compared as it would be stored, so that blanks around it do not let a second head in.
        if (relationBox()->text().trimmed() == kHeadRelation) {
            return refuseAndEmpty(QStringLiteral("户主已存在，请重新输入"), relationBox());
        }
    }
    if (idNumberBox()->text().isEmpty()) {
        return refuse(QStringLiteral("请输入身份证号"), idNumberBox());
    }
    bool idTaken = false;
    // A number still free here can be taken before the write; refusesTakenKey handles that case.
    if (!runOnRegister(this, [&](store::Connection& db) {
            idTaken = store::persons::idExists(db, idNumberBox()->text().trimmed());
        })) {
        return false;
    }
    if (idTaken) {
        return refuseAndEmpty(kIdTaken, idNumberBox());
    }
    if (!maleOption()->isChecked() && !femaleOption()->isChecked()) {
        return refuse(QStringLiteral("请选择性别"));
    }
    if (ethnicGroupBox()->text().isEmpty()) {
        return refuse(QStringLiteral("请输入民族"), ethnicGroupBox());
    }
    if (nativePlaceBox()->text().isEmpty()) {
        return refuse(QStringLiteral("请输入籍贯"), nativePlaceBox());
    }
    if (birthDateMissing()) {
        return refuse(QStringLiteral("请选择出生日期"));
    }
    if (birthPlaceBox()->text().isEmpty()) {
        return refuse(QStringLiteral("请输入出生地"), birthPlaceBox());
    }
    if (educationCombo()->currentIndex() < 0) {
        return refuse(QStringLiteral("请选择文化程度"));
    }
    if (!marriedOption()->isChecked() && !unmarriedOption()->isChecked()) {
        return refuse(QStringLiteral("请选择婚姻状况"));
    }
    // Outside the move-in mode the origin may stay empty, and the person is then recorded without
    // a move-in date.
    if (mode_ == Mode::MoveIn && moveInFromBox()->text().isEmpty()) {
        return refuse(QStringLiteral("请输入自何地迁入"), moveInFromBox());
    }
    return true;
}

bool frmpeople::readyToSave() {
    // The hints come second, so the clerk is not asked about a record that has already failed a
    // check.
    return ValidatePersonFields() && personHintsAccepted(this, enteredPerson(), idNumberBox(), true);
}

store::PersonRecord frmpeople::enteredPerson() const {
    store::PersonRecord person;
    person.name = nameBox()->text().trimmed();
    person.idNumber = idNumberBox()->text().trimmed();
    person.relation = relationBox()->text().trimmed();
    person.sex = chosenCaption(maleOption(), femaleOption());
    person.birthPlace = birthPlaceBox()->text().trimmed();
    person.ethnicGroup = ethnicGroupBox()->text().trimmed();
    person.nativePlace = nativePlaceBox()->text().trimmed();
    person.birthDate = BirthDateText();
    person.education = educationCombo()->currentText();
    person.maritalStatus = chosenCaption(marriedOption(), unmarriedOption());
    person.employer = employerBox()->text().trimmed();
    person.occupation = occupationBox()->text().trimmed();
    person.householdNumber = householdNumber();
    // The label shows a date whether or not the person moved in, so the origin box decides if it
    // is recorded.
    person.moveInDate = moveInFromBox()->text().isEmpty() ? QString() : moveInDateLabel()->text();
    person.moveInFrom = moveInFromBox()->text().trimmed();
    return person;
}

// A key another workstation took after the checks is refused as the check refuses it.
bool frmpeople::refusesTakenKey(store::operations::Refusal taken) {
    // True means the clerk has been told and the caller must stop; after the last two refusals the
    // form has also been left.
    switch (taken) {
        case store::operations::Refusal::IdNumber:
            refuseAndEmpty(kIdTaken, idNumberBox());
            return true;
        case store::operations::Refusal::HouseholdNumber:
            ShowMessage(this, kHouseholdNumberTaken, kWarningTitle);
            // The serial label holds a copy, so it is set again from the session after the new
            // draw; the other entries stay for another try.
            if (frmhome* household = frmhome::loaded()) {
                household->drawNewSerial();
                householdSerialLabel()->setText(session().NewHouseholdSerial);
            }
            return true;
        case store::operations::Refusal::NameInHousehold:
            refuseAndEmpty(kNameTaken, nameBox());
            return true;
        // The household was cancelled or moved out by another workstation since it was found: nobody
        // more can join it here.
        case store::operations::Refusal::NoHousehold:
            leaveRefused(QStringLiteral("对不起，没有此户，请重新输入"));
            return true;
        case store::operations::Refusal::HouseholdMovedOut:
            leaveRefused(QStringLiteral("此户已迁出，不能再添加或迁入人口"));
            return true;
        // None arrives here, and the caller goes on as after a successful write.
        default:
            return false;
    }
}

void frmpeople::markMoveInDate() {
    // Only the look of the label changes; enteredPerson decides on the date from the origin box
    // itself.
    moveInDateLabel()->setEnabled(!moveInFromBox()->text().isEmpty());
}

}  // namespace huji::registration
