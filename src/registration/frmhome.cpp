/*
 * Takes down a new household's data as the first step of a registration and then hands over to the
 * person form for its head. The constructor draws the serial and the date; goToPersonForm checks
 * the entries, hides this screen and passes the number's two parts on through the session. Nothing
 * is written to the register here: enteredHousehold offers the entries as a record. One shared
 * holder keeps the loaded screen, and starting afresh means loading it anew through that holder.
 */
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
    // Created at the first call and shared by loaded, loadAfresh and closeLoaded, so they all
    // speak of the same screen.
    static LoadedScreen<frmhome> form;
    return form;
}
}  // namespace

frmhome::frmhome(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmhome>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // No category is chosen at first; refusesEntries recognises this by the negative index.
    categoryCombo()->setCurrentIndex(-1);
    noMoveInOption()->setChecked(true);
    // Needed besides the line above: setChecked does not emit clicked, so chooseNoMoveIn does not
    // run here.
    setMoveInEnabled(false);
    disableMoveOut();
    // Giving the focus to the screen puts it into the prefix box.
    setFocusProxy(prefixBox());

    connect(moveInOption(), &QRadioButton::clicked, this, &frmhome::chooseMoveIn);
    connect(noMoveInOption(), &QRadioButton::clicked, this, &frmhome::chooseNoMoveIn);
    connect(nextButton(), &QPushButton::clicked, this, &frmhome::goToPersonForm);
    connect(resetButton(), &QPushButton::clicked, this, &frmhome::startAfresh);
    connect(cancelButton(), &QPushButton::clicked, this, &frmhome::cancelRegistration);

    registrationDateLabel()->setText(DateText());
    serialLabel()->setText(GenerateHouseholdSerial());
}

frmhome::~frmhome() = default;

QLineEdit* frmhome::prefixBox() const {
    return ui_->Text5;
}
QLabel* frmhome::serialLabel() const {
    return ui_->Label3;
}
QLabel* frmhome::registrationDateLabel() const {
    return ui_->Label7;
}
QComboBox* frmhome::categoryCombo() const {
    return ui_->Combo1;
}
QLineEdit* frmhome::headNameBox() const {
    return ui_->Text1;
}
QLineEdit* frmhome::addressBox() const {
    return ui_->Text2;
}
QRadioButton* frmhome::moveInOption() const {
    return ui_->Option3;
}
QRadioButton* frmhome::noMoveInOption() const {
    return ui_->Option4;
}
QGroupBox* frmhome::moveInFrame() const {
    return ui_->Frame2;
}
QLabel* frmhome::moveInDateCaption() const {
    return ui_->Label8;
}
QLabel* frmhome::moveInDateLabel() const {
    return ui_->Label9;
}
QLabel* frmhome::moveInFromCaption() const {
    return ui_->Label10;
}
QLineEdit* frmhome::moveInFromBox() const {
    return ui_->Text3;
}
QLabel* frmhome::moveInFromMark() const {
    return ui_->Label19;
}
QGroupBox* frmhome::moveOutFrame() const {
    return ui_->Frame3;
}
QLabel* frmhome::moveOutDateCaption() const {
    return ui_->Label12;
}
QLabel* frmhome::moveOutDateLabel() const {
    return ui_->Label13;
}
QLabel* frmhome::moveOutToCaption() const {
    return ui_->Label14;
}
QLineEdit* frmhome::moveOutToBox() const {
    return ui_->Text4;
}
QLabel* frmhome::moveOutToMark() const {
    return ui_->Label20;
}
QPushButton* frmhome::moveOutButton() const {
    return ui_->Command4;
}
QPushButton* frmhome::cancelButton() const {
    return ui_->Command1;
}
QPushButton* frmhome::resetButton() const {
    return ui_->Command2;
}
QPushButton* frmhome::nextButton() const {
    return ui_->Command3;
}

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
    // The casts give the list a single element type; with a mixture of control types the loop
    // would not compile.
    for (QWidget* part : {static_cast<QWidget*>(moveOutFrame()), static_cast<QWidget*>(moveOutDateCaption()),
                          static_cast<QWidget*>(moveOutDateLabel()), static_cast<QWidget*>(moveOutToCaption()),
                          static_cast<QWidget*>(moveOutToBox()), static_cast<QWidget*>(moveOutButton())}) {
        part->setEnabled(false);
    }
    moveOutToBox()->clear();
    moveOutToMark()->hide();
}

// Collects the texts as they stand, so the head's name is not trimmed here as it is in
// trimmedHeadName. Only the number is put together, from prefix and serial.
store::HouseholdRecord frmhome::enteredHousehold() const {
    store::HouseholdRecord household;
    household.category = categoryCombo()->currentText();
    household.headName = headNameBox()->text();
    household.number = candidateNumber();
    household.address = addressBox()->text();
    household.registrationDate = registrationDateLabel()->text();
    household.moveInDate = moveInDateLabel()->text();
    household.moveInFrom = moveInFromBox()->text();
    return household;
}

QString frmhome::trimmedHeadName() const {
    return headNameBox()->text().trimmed();
}

QString frmhome::candidateNumber() const {
    // Assembled at each call from what the controls hold now, so a changed prefix or a new serial
    // takes effect at once.
    return rules::AssembleHouseholdNumber(prefixBox()->text(), serialLabel()->text());
}

void frmhome::setMoveInEnabled(bool enabled) {
    for (QWidget* part : {static_cast<QWidget*>(moveInFrame()), static_cast<QWidget*>(moveInDateCaption()),
                          static_cast<QWidget*>(moveInDateLabel()), static_cast<QWidget*>(moveInFromCaption()),
                          static_cast<QWidget*>(moveInFromBox())}) {
        part->setEnabled(enabled);
    }
    moveInFromMark()->setVisible(enabled);
}

void frmhome::chooseMoveIn() {
    moveInDateLabel()->setText(DateText());
    setMoveInEnabled(true);
    moveInFromBox()->setFocus();
}

void frmhome::chooseNoMoveIn() {
    // Date and origin are both cleared, so that nothing from an earlier choice of moving in gets
    // into enteredHousehold.
    moveInDateLabel()->clear();
    setMoveInEnabled(false);
    moveInFromBox()->clear();
}

bool frmhome::numberIsFree() {
    bool taken = false;
    const bool asked =
        runOnRegister(this, [&](store::Connection& db) { taken = store::households::exists(db, candidateNumber()); });
    // When the register could not be asked, the number does not count as free.
    if (!asked) {
        return false;
    }
    if (taken) {
        ShowMessage(this, kHouseholdNumberTaken, kWarningTitle);
        // Nothing of this screen is used after this call: false makes goToPersonForm return at
        // once.
        loadAfresh();
        return false;
    }
    return true;
}

// The checks after the number's, in their order; true when one refused.
bool frmhome::refusesEntries() {
    if (categoryCombo()->currentIndex() < 0) {
        ShowMessage(this, QStringLiteral("请选择户别"), kWarningTitle);
        return true;
    }
    // The order of the rows is the order of the checks. The place moved in from is required only
    // while the move-in option is selected; otherwise its row is passed over.
    const struct {
        QLineEdit* box;
        bool required;
        QString message;
    } boxes[] = {
        {headNameBox(), true, QStringLiteral("请输入户主姓名")},
        {addressBox(), true, QStringLiteral("请输入家庭住址")},
        {moveInFromBox(), moveInOption()->isChecked(), QStringLiteral("请输入由何地迁入")},
    };
    for (const auto& check : boxes) {
        if (check.required && check.box->text().isEmpty()) {
            // Stops at the first empty box, so one message is shown at a time.
            refuseEntry(this, check.message, kWarningTitle, {}, check.box);
            return true;
        }
    }
    return false;
}

void frmhome::goToPersonForm() {
    if (prefixBox()->text().isEmpty()) {
        refuseEntry(this, QStringLiteral("请输入户号前缀"), QString(), {}, prefixBox());
        return;
    }
    // The number comes first. If it is taken, the form is loaded afresh, and the short circuit
    // keeps refusesEntries from looking at the old one.
    if (!numberIsFree() || refusesEntries()) {
        return;
    }
    session().PersonFormMode = PersonFormRequest::Head;
    hideScreen(this);
    frmpeople* people = frmpeople::loaded();
    // A person form that is still loaded is shown again; a new one is loaded only when there is
    // none.
    if (people != nullptr) {
        unhideScreen(people);
        people->setFocus();
    } else {
        people = frmpeople::loadAfresh();
    }
    // The session gets both parts of the number before showNewHousehold is called, and going
    // forward again overwrites them with the current ones.
    session().NewHouseholdPrefix = prefixBox()->text().trimmed();
    session().NewHouseholdSerial = serialLabel()->text();
    people->showNewHousehold(trimmedHeadName());
}

void frmhome::drawNewSerial() {
    serialLabel()->setText(GenerateHouseholdSerial());
    // Label and session must change together: candidateNumber reads the label, while the session
    // carries the serial beyond this screen.
    session().NewHouseholdSerial = serialLabel()->text();
}

void frmhome::startAfresh() {
    // Replaces the whole screen instead of clearing its boxes.
    loadAfresh();
}

void frmhome::leaveRegistration() {
    // Closes the person form as well, since it may be loaded but hidden. After closeLoaded no
    // member of this screen is used, only the main menus.
    frmpeople::closeLoaded();
    closeLoaded();
    mainMenus().RestoreMainMenus();
}

void frmhome::cancelRegistration() {
    // Leaves at once, without asking about the entries or saving them.
    leaveRegistration();
}

}  // namespace huji::registration
