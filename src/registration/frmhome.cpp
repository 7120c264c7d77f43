#include "registration/frmhome.h"
#include "aids/refusal.h"
#include "registration/frmpeople.h"
#include "registration/householdnumber.h"
#include "registration/loadedscreen.h"
#include "rules/householdnumber.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "store/households.h"
#include "ui_frmhome.h"

namespace huji::registration {

namespace {
LoadedScreen<frmhome>& loadedForm() {
    static LoadedScreen<frmhome> form;
    return form;
}
}  // namespace

frmhome::frmhome(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmhome>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    ui_->Combo1->setCurrentIndex(-1);
    ui_->Option4->setChecked(true);
    setMoveInEnabled(false);
    disableMoveOut();
    setFocusProxy(ui_->Text5);

    connect(ui_->Option3, &QRadioButton::clicked, this, &frmhome::chooseMoveIn);
    connect(ui_->Option4, &QRadioButton::clicked, this, &frmhome::chooseNoMoveIn);
    connect(ui_->Command3, &QPushButton::clicked, this, &frmhome::goToPersonForm);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmhome::startAfresh);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmhome::cancelRegistration);

    ui_->Label7->setText(DateText());
    ui_->Label3->setText(GenerateHouseholdSerial());
}

frmhome::~frmhome() = default;

frmhome* frmhome::loaded() {
    return loadedForm().get();
}

frmhome* frmhome::loadAfresh() {
    return loadedForm().loadAfresh();
}

void frmhome::closeLoaded() {
    loadedForm().close();
}

void frmhome::disableMoveOut() {
    for (QWidget* part : {static_cast<QWidget*>(ui_->Frame3), static_cast<QWidget*>(ui_->Label12),
                          static_cast<QWidget*>(ui_->Label13), static_cast<QWidget*>(ui_->Label14),
                          static_cast<QWidget*>(ui_->Text4), static_cast<QWidget*>(ui_->Command4)}) {
        part->setEnabled(false);
    }
    ui_->Text4->clear();
    ui_->Label20->hide();
}

store::HouseholdRecord frmhome::enteredHousehold() const {
    store::HouseholdRecord household;
    household.category = ui_->Combo1->currentText();
    household.headName = ui_->Text1->text();
    household.number = candidateNumber();
    household.address = ui_->Text2->text();
    household.registrationDate = ui_->Label7->text();
    household.moveInDate = ui_->Label9->text();
    household.moveInFrom = ui_->Text3->text();
    return household;
}

QString frmhome::trimmedHeadName() const {
    return ui_->Text1->text().trimmed();
}

QString frmhome::candidateNumber() const {
    return rules::AssembleHouseholdNumber(ui_->Text5->text(), ui_->Label3->text());
}

void frmhome::setMoveInEnabled(bool enabled) {
    for (QWidget* part :
         {static_cast<QWidget*>(ui_->Frame2), static_cast<QWidget*>(ui_->Label8), static_cast<QWidget*>(ui_->Label9),
          static_cast<QWidget*>(ui_->Label10), static_cast<QWidget*>(ui_->Text3)}) {
        part->setEnabled(enabled);
    }
    ui_->Label19->setVisible(enabled);
}

void frmhome::chooseMoveIn() {
    ui_->Label9->setText(DateText());
    setMoveInEnabled(true);
    ui_->Text3->setFocus();
}

void frmhome::chooseNoMoveIn() {
    ui_->Label9->clear();
    setMoveInEnabled(false);
    ui_->Text3->clear();
}

bool frmhome::numberIsFree() {
    bool taken = false;
    const bool asked =
        runOnRegister(this, [&](store::Connection& db) { taken = store::households::exists(db, candidateNumber()); });
    if (!asked) {
        return false;
    }
    if (taken) {
        ShowMessage(this, kHouseholdNumberTaken, kWarningTitle);
        loadAfresh();
        return false;
    }
    return true;
}

// The checks after the number's, in their order; true when one refused.
bool frmhome::refusesEntries() {
    if (ui_->Combo1->currentIndex() < 0) {
        ShowMessage(this, QStringLiteral("请选择户别"), kWarningTitle);
        return true;
    }
    const struct {
        QLineEdit* box;
        bool required;
        QString message;
    } boxes[] = {
        {ui_->Text1, true, QStringLiteral("请输入户主姓名")},
        {ui_->Text2, true, QStringLiteral("请输入家庭住址")},
        {ui_->Text3, ui_->Option3->isChecked(), QStringLiteral("请输入由何地迁入")},
    };
    for (const auto& check : boxes) {
        if (check.required && check.box->text().isEmpty()) {
            Refuse(this, check.message, kWarningTitle, {}, check.box);
            return true;
        }
    }
    return false;
}

void frmhome::goToPersonForm() {
    if (ui_->Text5->text().isEmpty()) {
        Refuse(this, QStringLiteral("请输入户号前缀"), QString(), {}, ui_->Text5);
        return;
    }
    if (!numberIsFree() || refusesEntries()) {
        return;
    }
    session().PersonFormMode = PersonFormRequest::Head;
    hideScreen(this);
    frmpeople* people = frmpeople::loaded();
    if (people != nullptr) {
        unhideScreen(people);
        people->setFocus();
    } else {
        people = frmpeople::loadAfresh();
    }
    session().NewHouseholdPrefix = ui_->Text5->text().trimmed();
    session().NewHouseholdSerial = ui_->Label3->text();
    people->showNewHousehold(trimmedHeadName());
}

void frmhome::drawNewSerial() {
    ui_->Label3->setText(GenerateHouseholdSerial());
    session().NewHouseholdSerial = ui_->Label3->text();
}

void frmhome::startAfresh() {
    loadAfresh();
}

void frmhome::leaveRegistration() {
    frmpeople::closeLoaded();
    closeLoaded();
    mainMenus().RestoreMainMenus();
}

void frmhome::cancelRegistration() {
    leaveRegistration();
}

}  // namespace huji::registration
