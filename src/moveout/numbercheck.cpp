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
    adopt(texts, ui_->Label3, ui_->Label4, ui_->Text1, ui_->Command2, ui_->Command1);
    pressOnEnter({ui_->Text1, ui_->Text2}, ui_->Command2);
}

NumberCheckScreen::~NumberCheckScreen() = default;

bool NumberCheckScreen::numberTyped() {
    return householdNumberTyped(this, ui_->Text1, ui_->Text2);
}

QString NumberCheckScreen::typedNumber() const {
    return rules::AssembleHouseholdNumber(ui_->Text1->text(), ui_->Text2->text());
}

void NumberCheckScreen::refuse(const QString& text, const QString& title) {
    Refuse(this, text, title, {ui_->Text1, ui_->Text2}, ui_->Text1);
}

}  // namespace huji::moveout
