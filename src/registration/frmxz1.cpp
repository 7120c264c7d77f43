/*
 * Asks which existing household a person is to join and how, then opens the person form for it.
 * The confirm slot checks the typed number and the chosen operation, looks the household up, and
 * leaves the number, the requested mode and the moved-out state in the session for the person
 * form. The separate search by the head's identity number is given a label for its result and does
 * not touch the session here.
 */
#include "registration/frmxz1.h"

#include "aids/numberentry.h"
#include "aids/refusal.h"
#include "registration/frmpeople.h"
#include "rules/householdnumber.h"
#include "shell/characterlimit.h"
#include "shell/fonts.h"
#include "shell/guard.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "store/households.h"
#include "ui_frmxz1.h"

namespace huji::registration {

frmxz1::frmxz1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmxz1>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    useSongFont(headingLabel(), 15.75);
    // Scaled after setupUi, which creates the label and gives it its size; the picture keeps its
    // proportions.
    pictureLabel()->setPixmap(
        pictures::userIcon().scaled(pictureLabel()->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setFocusProxy(prefixBox());

    connect(confirmButton(), &QPushButton::clicked, this, &frmxz1::confirm);
    connect(findButton(), &QPushButton::clicked, this, &frmxz1::findHouseholdOfHead);
    connect(cancelButton(), &QPushButton::clicked, this, &frmxz1::cancel);
}

frmxz1::~frmxz1() = default;

QLabel* frmxz1::headingLabel() const {
    return ui_->Label6;
}
QLabel* frmxz1::pictureLabel() const {
    return ui_->Image1;
}
QLineEdit* frmxz1::prefixBox() const {
    return ui_->Text1;
}
QLineEdit* frmxz1::serialBox() const {
    return ui_->Text2;
}
QRadioButton* frmxz1::addOption() const {
    return ui_->Option1;
}
QRadioButton* frmxz1::moveInOption() const {
    return ui_->Option2;
}
QLineEdit* frmxz1::headIdNumberBox() const {
    return ui_->Text3;
}
QLabel* frmxz1::foundNumberLabel() const {
    return ui_->Label7;
}
QPushButton* frmxz1::confirmButton() const {
    return ui_->Command1;
}
QPushButton* frmxz1::findButton() const {
    return ui_->Command2;
}
QPushButton* frmxz1::cancelButton() const {
    return ui_->Command3;
}

// Both boxes are emptied, because the message concerns the number as a whole.
void frmxz1::refuseNumber(const QString& message) {
    refuseEntry(this, message, kWarningTitle, {prefixBox(), serialBox()}, prefixBox());
}

void frmxz1::confirm() {
    if (!rules::householdNumberTyped(prefixBox()->text(), serialBox()->text())) {
        refuseNumber(QStringLiteral("所属户的户号未输入或格式不正确"));
        return;
    }
    if (!addOption()->isChecked() && !moveInOption()->isChecked()) {
        ShowMessage(this, QStringLiteral("请选择要进行何种操作"), kWarningTitle);
        return;
    }
    std::optional<store::HouseholdRecord> found;
    // A lookup that could not be run ends here, so the message about a missing household appears
    // only when the register has answered.
    if (!runOnRegister(this, [&](store::Connection& db) {
            found =
                store::households::find(db, rules::AssembleHouseholdNumber(prefixBox()->text(), serialBox()->text()));
        })) {
        return;
    }
    if (!found) {
        refuseNumber(QStringLiteral("对不起，没有此户，请重新输入"));
        return;
    }
    // The session is filled before the load, because the person form's constructor reads the
    // request and the number. The screen is discarded only after the last use of its controls.
    session().PersonFormMode = addOption()->isChecked() ? PersonFormRequest::AddToExisting : PersonFormRequest::MoveIn;
    session().TargetHouseholdPrefix = prefixBox()->text().trimmed();
    session().TargetHouseholdSerial = serialBox()->text().trimmed();
    // A moved-out household is not turned away here; InsertPerson passes the flag on with the new
    // person.
    session().TargetHouseholdMovedOut = found->movedOut;
    discardScreen(this);
    frmpeople::loadAfresh();
}

void frmxz1::findHouseholdOfHead() {
    showHouseholdOfHead(this, headIdNumberBox(), foundNumberLabel());
}

void frmxz1::cancel() {
    leaveToIdle(this);
}

}  // namespace huji::registration
