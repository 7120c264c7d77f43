/*
 * Runs the entry form for a household number typed in two boxes. The constructor hands the
 * controls to the base class. Derived screens first call numberTyped, stop if it returns false,
 * and then take the joined number from typedNumber.
 */
#include "moveout/numbercheck.h"

#include "aids/numberentry.h"
#include "aids/refusal.h"
#include "rules/householdnumber.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "ui_numbercheck.h"

namespace huji::moveout {

NumberCheckScreen::NumberCheckScreen(const CheckTexts& texts) : ui_(std::make_unique<Ui::numbercheck>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // A single entry box is passed to adopt, the prefix, which is also where refuse puts the
    // focus.
    adopt(texts, headingLabel(), hintLabel(), prefixBox(), enterButton(), cancelButton());
    // Both boxes are listed, so Enter works from either one.
    pressOnEnter({prefixBox(), serialBox()}, enterButton());
}

NumberCheckScreen::~NumberCheckScreen() = default;

QLabel* NumberCheckScreen::headingLabel() const {
    return ui_->Label3;
}
QLabel* NumberCheckScreen::hintLabel() const {
    return ui_->Label4;
}
QLineEdit* NumberCheckScreen::prefixBox() const {
    return ui_->Text1;
}
QLineEdit* NumberCheckScreen::serialBox() const {
    return ui_->Text2;
}
QPushButton* NumberCheckScreen::cancelButton() const {
    return ui_->Command1;
}
QPushButton* NumberCheckScreen::enterButton() const {
    return ui_->Command2;
}

// Not const, because a failed test also warns and empties the boxes.
bool NumberCheckScreen::numberTyped() {
    return householdNumberTyped(this, prefixBox(), serialBox());
}

QString NumberCheckScreen::typedNumber() const {
    return rules::AssembleHouseholdNumber(prefixBox()->text(), serialBox()->text());
}

void NumberCheckScreen::refuse(const QString& text, const QString& title) {
    refuseEntry(this, text, title, {prefixBox(), serialBox()}, prefixBox());
}

}  // namespace huji::moveout
