#include "registration/frmpeople.h"
#include <QDate>

#include "aids/entryaids.h"
#include "aids/refusal.h"
#include "registration/frmhome.h"
#include "registration/householdnumber.h"
#include "registration/loadedscreen.h"
#include "rules/birthdate.h"
#include "rules/householdnumber.h"
#include "rules/idnumber.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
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
const QString kNoDay = QStringLiteral("-");
const QString kAddCaption = QStringLiteral("人口登记表（添加人口）");
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2050;
constexpr int kDayEntries = 31;

LoadedScreen<frmpeople>& loadedForm() {
    static LoadedScreen<frmpeople> form;
    return form;
}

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

QString chosenCaption(const QAbstractButton* first, const QAbstractButton* second) {
    if (first->isChecked()) {
        return first->text();
    }
    return second->isChecked() ? second->text() : QString();
}
}  // namespace

frmpeople::frmpeople(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmpeople>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    ui_->Combo1->setCurrentIndex(-1);
    ui_->Combo3->setCurrentIndex(-1);
    ui_->Text9->setReadOnly(true);
    ui_->Text10->setText(kHeadRelation);
    ui_->Text10->setReadOnly(true);
    for (QWidget* star : {ui_->Label6, ui_->Label8, ui_->Label37, ui_->Label36}) {
        star->hide();
    }
    for (QWidget* part : {static_cast<QWidget*>(ui_->Command5), static_cast<QWidget*>(ui_->Frame5),
                          static_cast<QWidget*>(ui_->Label27), static_cast<QWidget*>(ui_->Label26),
                          static_cast<QWidget*>(ui_->Label25), static_cast<QWidget*>(ui_->Text8)}) {
        part->setEnabled(false);
    }
    showOnlyReset(ui_->Command3);
    ui_->Command6->setEnabled(false);
    ui_->Command9->hide();
    ui_->Command9->setEnabled(false);
    setFocusProxy(ui_->Text1);

    connect(ui_->Combo2, &QComboBox::activated, this, &frmpeople::rebuildDayList);
    connect(ui_->Combo3, &QComboBox::activated, this, &frmpeople::rebuildDayList);
    connect(ui_->Text1, &QLineEdit::textEdited, this, &frmpeople::fillBirthDateFromNumber);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmpeople::goBack);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmpeople::leave);
    connect(ui_->Command3, &QPushButton::clicked, this, &frmpeople::resetHead);
    connect(ui_->Command7, &QPushButton::clicked, this, &frmpeople::resetAddAfterCreate);
    connect(ui_->Command10, &QPushButton::clicked, this, &frmpeople::resetAddToExisting);
    connect(ui_->Command8, &QPushButton::clicked, this, &frmpeople::resetMoveIn);
    connect(ui_->Command4, &QPushButton::clicked, this, &frmpeople::createHousehold);
    connect(ui_->Command6, &QPushButton::clicked, this, &frmpeople::addPerson);
    connect(ui_->Command9, &QPushButton::clicked, this, &frmpeople::moveInPerson);

    if (session().PersonFormMode == PersonFormRequest::AddToExisting) {
        setUpAddToExisting();
        session().PersonFormMode = PersonFormRequest::AddingToExisting;
    } else if (session().PersonFormMode == PersonFormRequest::MoveIn) {
        setUpMoveIn();
        session().PersonFormMode = PersonFormRequest::Head;
    }
    ui_->Label23->setText(DateText());
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        ui_->Combo2->addItem(QString::number(year));
    }
    ui_->Combo2->setCurrentIndex(-1);
}

frmpeople::~frmpeople() = default;

frmpeople* frmpeople::loaded() {
    return loadedForm().get();
}

frmpeople* frmpeople::loadAfresh() {
    return loadedForm().loadAfresh();
}

void frmpeople::closeLoaded() {
    loadedForm().close();
}

void frmpeople::showNewHousehold(const QString& headName) {
    ui_->Label2->setText(session().NewHouseholdPrefix);
    ui_->Label4->setText(session().NewHouseholdSerial);
    ui_->Text9->setText(headName);
}

// Modes

void frmpeople::showOnlyReset(QWidget* reset) {
    for (QWidget* button : {ui_->Command3, ui_->Command7, ui_->Command10, ui_->Command8}) {
        button->setVisible(button == reset);
        button->setEnabled(button == reset);
    }
}

// Every mode but the head's: the member's name and relation are typed, the household's number shown.
void frmpeople::enterMemberMode(Mode mode, const QString& caption, const QString& prefix, const QString& serial,
                                QWidget* reset) {
    mode_ = mode;
    setWindowTitle(caption);
    ui_->Label2->setText(prefix);
    ui_->Label4->setText(serial);
    ui_->Text9->setReadOnly(false);
    ui_->Text10->setReadOnly(false);
    ui_->Text9->clear();
    ui_->Text10->clear();
    ui_->Label6->show();
    ui_->Label8->show();
    ui_->Command4->setEnabled(false);
    ui_->Command1->setEnabled(false);
    setFocusProxy(ui_->Text9);
    showOnlyReset(reset);
}

void frmpeople::setMoveInPartEnabled(bool enabled) {
    for (QWidget* part :
         {static_cast<QWidget*>(ui_->Frame4), static_cast<QWidget*>(ui_->Label24), static_cast<QWidget*>(ui_->Label23),
          static_cast<QWidget*>(ui_->Label22), static_cast<QWidget*>(ui_->Text7)}) {
        part->setEnabled(enabled);
    }
}

void frmpeople::setUpAddToExisting() {
    enterMemberMode(Mode::AddToExisting, kAddCaption, session().TargetHouseholdPrefix, session().TargetHouseholdSerial,
                    ui_->Command10);
    ui_->Command6->setEnabled(true);
    setMoveInPartEnabled(false);
}

void frmpeople::setUpMoveIn() {
    enterMemberMode(Mode::MoveIn, QStringLiteral("人口登记表（迁入人口）"), session().TargetHouseholdPrefix,
                    session().TargetHouseholdSerial, ui_->Command8);
    ui_->Label37->show();
    ui_->Frame4->setTitle(QStringLiteral("迁入信息"));
    ui_->Command6->setEnabled(false);
    ui_->Command6->hide();
    ui_->Command9->setEnabled(true);
    ui_->Command9->show();
}

void frmpeople::setUpAddAfterCreate() {
    enterMemberMode(Mode::AddAfterCreate, kAddCaption, session().NewHouseholdPrefix, session().NewHouseholdSerial,
                    ui_->Command7);
    ui_->Command6->setEnabled(true);
}

void frmpeople::EnterAddAfterCreateMode() {
    frmpeople* fresh = loadAfresh();
    fresh->setUpAddAfterCreate();
    // The next member starts with the name, as on the other screens that take a name.
    fresh->setFocus();
}

// Birth date

void frmpeople::rebuildDayList() {
    const int month = ui_->Combo3->currentIndex() + 1;
    if (month < 1) {
        return;
    }
    const int year = ui_->Combo2->currentIndex() < 0 ? 0 : ui_->Combo2->currentText().toInt();
    const int days = daysInMonth(month, year);
    const int chosen = ui_->Combo4->currentIndex();
    while (ui_->Combo4->count() < kDayEntries) {
        ui_->Combo4->addItem(QString());
    }
    // Rewritten in place, so a chosen day stays chosen, or reads "-" when the month lacks it.
    for (int day = 1; day <= kDayEntries; ++day) {
        ui_->Combo4->setItemText(day - 1, day <= days ? QString::number(day) : kNoDay);
    }
    ui_->Combo4->setCurrentIndex(chosen);
}

bool frmpeople::birthDateUntouched() const {
    return ui_->Combo2->currentIndex() < 0 && ui_->Combo3->currentIndex() < 0 && ui_->Combo4->currentIndex() < 0;
}

// A sound number spares the clerk the three lists; a date already chosen, even in part, is the clerk's.
void frmpeople::fillBirthDateFromNumber() {
    if (!birthDateUntouched()) {
        return;
    }
    const std::optional<QDate> today = rules::ReadDateText(DateText());
    const std::optional<QDate> born =
        rules::BirthDateOfSoundNumber(ui_->Text1->text().trimmed(), today.value_or(QDate()));
    const int year = born ? ui_->Combo2->findText(QString::number(born->year())) : -1;
    if (year < 0) {
        return;
    }
    ui_->Combo2->setCurrentIndex(year);
    ui_->Combo3->setCurrentIndex(born->month() - 1);
    rebuildDayList();
    ui_->Combo4->setCurrentIndex(born->day() - 1);
}

bool frmpeople::birthDateMissing() const {
    return ui_->Combo2->currentIndex() < 0 || ui_->Combo3->currentIndex() < 0 || ui_->Combo4->currentIndex() < 0 ||
           ui_->Combo4->currentText() == kNoDay;
}

QString frmpeople::BirthDateText() const {
    return rules::JoinBirthDate({ui_->Combo2->currentText(), ui_->Combo3->currentText(), ui_->Combo4->currentText()});
}

// Checking and writing

QString frmpeople::householdNumber() const {
    return rules::AssembleHouseholdNumber(ui_->Label2->text(), ui_->Label4->text());
}

bool frmpeople::refuse(const QString& message, QLineEdit* focus) {
    Refuse(this, message, kWarningTitle, {}, focus);
    return false;
}

bool frmpeople::refuseAndEmpty(const QString& message, QLineEdit* box) {
    Refuse(this, message, kWarningTitle, {box}, box);
    return false;
}

bool frmpeople::ValidatePersonFields() {
    if (mode_ != Mode::Head) {
        if (ui_->Text9->text().isEmpty()) {
            return refuse(QStringLiteral("请输入姓名"), ui_->Text9);
        }
        bool nameTaken = false;
        if (!runOnRegister(this, [&](store::Connection& db) {
                nameTaken = store::persons::nameExistsInHousehold(db, householdNumber(), ui_->Text9->text().trimmed());
            })) {
            return false;
        }
        if (nameTaken) {
            return refuseAndEmpty(kNameTaken, ui_->Text9);
        }
        if (ui_->Text10->text().isEmpty()) {
            return refuse(QStringLiteral("请输入与户主关系"), ui_->Text10);
        }
        // Compared as it would be stored, so that blanks around it do not let a second head in.
        if (ui_->Text10->text().trimmed() == kHeadRelation) {
            return refuseAndEmpty(QStringLiteral("户主已存在，请重新输入"), ui_->Text10);
        }
    }
    if (ui_->Text1->text().isEmpty()) {
        return refuse(QStringLiteral("请输入身份证号"), ui_->Text1);
    }
    bool idTaken = false;
    if (!runOnRegister(this, [&](store::Connection& db) {
            idTaken = store::persons::idExists(db, ui_->Text1->text().trimmed());
        })) {
        return false;
    }
    if (idTaken) {
        return refuseAndEmpty(kIdTaken, ui_->Text1);
    }
    if (!ui_->Option1->isChecked() && !ui_->Option2->isChecked()) {
        return refuse(QStringLiteral("请选择性别"));
    }
    if (ui_->Text2->text().isEmpty()) {
        return refuse(QStringLiteral("请输入民族"), ui_->Text2);
    }
    if (ui_->Text3->text().isEmpty()) {
        return refuse(QStringLiteral("请输入籍贯"), ui_->Text3);
    }
    if (birthDateMissing()) {
        return refuse(QStringLiteral("请选择出生日期"));
    }
    if (ui_->Text4->text().isEmpty()) {
        return refuse(QStringLiteral("请输入出生地"), ui_->Text4);
    }
    if (ui_->Combo1->currentIndex() < 0) {
        return refuse(QStringLiteral("请选择文化程度"));
    }
    if (!ui_->Option3->isChecked() && !ui_->Option4->isChecked()) {
        return refuse(QStringLiteral("请选择婚姻状况"));
    }
    if (mode_ == Mode::MoveIn && ui_->Text7->text().isEmpty()) {
        return refuse(QStringLiteral("请输入自何地迁入"), ui_->Text7);
    }
    return true;
}

bool frmpeople::readyToSave() {
    return ValidatePersonFields() && PersonHintsAccepted(this, enteredPerson(), ui_->Text1, true);
}

store::PersonRecord frmpeople::enteredPerson() const {
    store::PersonRecord person;
    person.name = ui_->Text9->text().trimmed();
    person.idNumber = ui_->Text1->text().trimmed();
    person.relation = ui_->Text10->text().trimmed();
    person.sex = chosenCaption(ui_->Option1, ui_->Option2);
    person.birthPlace = ui_->Text4->text().trimmed();
    person.ethnicGroup = ui_->Text2->text().trimmed();
    person.nativePlace = ui_->Text3->text().trimmed();
    person.birthDate = BirthDateText();
    person.education = ui_->Combo1->currentText();
    person.maritalStatus = chosenCaption(ui_->Option3, ui_->Option4);
    person.employer = ui_->Text6->text().trimmed();
    person.occupation = ui_->Text5->text().trimmed();
    person.householdNumber = householdNumber();
    person.moveInDate = ui_->Text7->text().isEmpty() ? QString() : ui_->Label23->text();
    person.moveInFrom = ui_->Text7->text().trimmed();
    return person;
}

bool frmpeople::InsertPerson() {
    store::operations::Refusal taken = store::operations::Refusal::None;
    if (!runOnRegister(this, [&](store::Connection& db) {
            taken = store::operations::addPerson(db, currentActor(), enteredPerson(), mode_ == Mode::MoveIn,
                                                 mode_ != Mode::AddAfterCreate && session().TargetHouseholdMovedOut);
        })) {
        return false;
    }
    return !refusesTakenKey(taken);
}

// A key another workstation took after the checks is refused as the check refuses it.
bool frmpeople::refusesTakenKey(store::operations::Refusal taken) {
    switch (taken) {
        case store::operations::Refusal::IdNumber:
            refuseAndEmpty(kIdTaken, ui_->Text1);
            return true;
        case store::operations::Refusal::HouseholdNumber:
            ShowMessage(this, kHouseholdNumberTaken, kWarningTitle);
            if (frmhome* household = frmhome::loaded()) {
                household->drawNewSerial();
                ui_->Label4->setText(session().NewHouseholdSerial);
            }
            return true;
        case store::operations::Refusal::NameInHousehold:
            refuseAndEmpty(kNameTaken, ui_->Text9);
            return true;
        // The household was cancelled or moved out by another workstation since it was found: nobody
        // more can join it here.
        case store::operations::Refusal::NoHousehold:
            leaveRefused(QStringLiteral("对不起，没有此户，请重新输入"));
            return true;
        case store::operations::Refusal::HouseholdMovedOut:
            leaveRefused(QStringLiteral("此户已迁出，不能再添加或迁入人口"));
            return true;
        default:
            return false;
    }
}

void frmpeople::markMoveInDate() {
    ui_->Label23->setEnabled(!ui_->Text7->text().isEmpty());
}

// Saving buttons

void frmpeople::createHousehold() {
    const frmhome* household = frmhome::loaded();
    if (household == nullptr || !readyToSave()) {
        return;
    }
    markMoveInDate();
    // The household and its head are written together or not at all.
    store::operations::Refusal taken = store::operations::Refusal::None;
    if (!runOnRegister(this,
                       [&](store::Connection& db) {
                           taken = store::operations::createHousehold(db, currentActor(), household->enteredHousehold(),
                                                                      enteredPerson());
                       }) ||
        refusesTakenKey(taken)) {
        return;
    }
    offerNextMember(QStringLiteral("您已经成功创建了一个新户籍"));
}

void frmpeople::addPerson() {
    if (!readyToSave()) {
        return;
    }
    markMoveInDate();
    if (!InsertPerson()) {
        return;
    }
    if (mode_ == Mode::AddToExisting) {
        finishWithExistingHousehold(QStringLiteral("您已经成功添加了一个新人口"));
        session().PersonFormMode = PersonFormRequest::Head;
        return;
    }
    offerNextMember(QStringLiteral("您已经成功添加了一个新人口"));
}

void frmpeople::moveInPerson() {
    if (!readyToSave() || !InsertPerson()) {
        return;
    }
    finishWithExistingHousehold(QStringLiteral("您已经成功迁入了一个新人口"));
}

// The new household stays on the screen for its next member.
void frmpeople::offerNextMember(const QString& notice) {
    ShowMessage(this, notice + QStringLiteral("\n您可以继续在此户籍中添加人口\n也可以点击退出按钮完成创建"),
                kNoticeTitle);
    EnterAddAfterCreateMode();
}

// One person per visit to an existing household; the status text of the visit stays.
void frmpeople::finishWithExistingHousehold(const QString& notice) {
    ShowMessage(this, notice, kNoticeTitle);
    leaveAfterChange(loadedForm().release());
}

void frmpeople::leaveRefused(const QString& message) {
    ShowMessage(this, message, kWarningTitle);
    // The household just created is gone with its registration: leave both forms as "退出" does.
    if (mode_ == Mode::AddAfterCreate) {
        frmhome::leaveRegistration();
        return;
    }
    leaveAfterChange(loadedForm().release());
    session().PersonFormMode = PersonFormRequest::Head;
}

// Going back, leaving, starting afresh

void frmpeople::goBack() {
    hideScreen(this);
    if (frmhome* household = frmhome::loaded()) {
        unhideScreen(household);
    }
}

void frmpeople::leave() {
    frmhome::leaveRegistration();
}

void frmpeople::resetHead() {
    const frmhome* household = frmhome::loaded();
    const QString headName = household == nullptr ? QString() : household->trimmedHeadName();
    loadAfresh()->showNewHousehold(headName);
}

void frmpeople::resetAddAfterCreate() {
    EnterAddAfterCreateMode();
}

void frmpeople::resetAddToExisting() {
    session().PersonFormMode = PersonFormRequest::AddToExisting;
    loadAfresh();
}

void frmpeople::resetMoveIn() {
    session().PersonFormMode = PersonFormRequest::MoveIn;
    loadAfresh();
}

}  // namespace huji::registration
