#include "moveout/numbercheck.h"

#include "registration/householdnumber.h"
#include "shell/guard.h"
#include "shell/refusal.h"
#include "ui_numbercheck.h"

namespace huji::moveout {

NumberCheckScreen::NumberCheckScreen(const CheckTexts& texts) : ui_(std::make_unique<Ui::numbercheck>()) {
    ui_->setupUi(this);
    adopt(texts, ui_->Label3, ui_->Label4, ui_->Text1, ui_->Command2, ui_->Command1);
}

NumberCheckScreen::~NumberCheckScreen() = default;

bool NumberCheckScreen::numberTyped() {
    if (!ui_->Text1->text().isEmpty() && !ui_->Text2->text().isEmpty()) {
        return true;
    }
    refuse(QStringLiteral("户号未输入或格式不正确"), kWarningTitle);
    return false;
}

QString NumberCheckScreen::typedNumber() const {
    return registration::AssembleHouseholdNumber(ui_->Text1->text(), ui_->Text2->text());
}

void NumberCheckScreen::refuse(const QString& text, const QString& title) {
    Refuse(this, text, title, {ui_->Text1, ui_->Text2}, ui_->Text1);
}

}  // namespace huji::moveout
