/*
 * Takes a household number in two parts, checks it, assembles it and has openHouseholdRecord()
 * show the record. The screen reports only a number that is not in the register, and keeps no
 * state beyond its controls.
 */
#include "query/frmcxh.h"

#include "aids/numberentry.h"
#include "aids/refusal.h"
#include "query/screenwork.h"
#include "rules/householdnumber.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "ui_frmcxh.h"

namespace huji::query {

frmcxh::frmcxh(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmcxh>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // The operator types at once where the number goes.
    setFocusProxy(prefixBox());
    dressVerificationHeading(headingLabel(), pictureLabel());
    connect(findButton(), &QPushButton::clicked, this, &frmcxh::findHousehold);
    pressOnEnter({prefixBox(), serialBox()}, findButton());
    connect(cancelButton(), &QPushButton::clicked, this, &frmcxh::leave);
}

frmcxh::~frmcxh() = default;

QLabel* frmcxh::headingLabel() const {
    return ui_->Label3;
}
QLabel* frmcxh::pictureLabel() const {
    return ui_->Image1;
}
QLineEdit* frmcxh::prefixBox() const {
    return ui_->Text1;
}
QLineEdit* frmcxh::serialBox() const {
    return ui_->Text2;
}
QPushButton* frmcxh::cancelButton() const {
    return ui_->Command1;
}
QPushButton* frmcxh::findButton() const {
    return ui_->Command2;
}

void frmcxh::findHousehold() {
    // Both parts are checked before they are assembled, so a refused entry never reaches the
    // register.
    if (!householdNumberTyped(this, prefixBox(), serialBox())) {
        return;
    }
    const QString number = rules::AssembleHouseholdNumber(prefixBox()->text(), serialBox()->text());
    // Missing is the one result answered here; for any other result this screen adds no message.
    if (openHouseholdRecord(this, number) == RecordLookup::Missing) {
        refuseEntry(this, QStringLiteral("无此户号，请重新输入"), QString(), {prefixBox(), serialBox()}, prefixBox());
    }
}

void frmcxh::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
