#include "moveout/idcheck.h"

#include "aids/refusal.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "ui_idcheck.h"

namespace huji::moveout {

IdCheckScreen::IdCheckScreen(const CheckTexts& texts) : ui_(std::make_unique<Ui::idcheck>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    adopt(texts, ui_->Label3, ui_->Label4, ui_->Text1, ui_->Command2, ui_->Command1);
    pressOnEnter({ui_->Text1}, ui_->Command2);
}

IdCheckScreen::~IdCheckScreen() = default;

bool IdCheckScreen::nothingTyped() const {
    return ui_->Text1->text().isEmpty();
}

QString IdCheckScreen::typedNumber() const {
    return ui_->Text1->text().trimmed();
}

void IdCheckScreen::warn(const QString& text) {
    Refuse(this, text, kWarningTitle, {}, ui_->Text1);
}

void IdCheckScreen::refuse(const QString& text, const QString& title) {
    Refuse(this, text, title, {ui_->Text1}, ui_->Text1);
}

}  // namespace huji::moveout
