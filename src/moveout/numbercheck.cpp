#include "moveout/numbercheck.h"

#include "shell/guard.h"
#include "ui_numbercheck.h"

namespace huji::moveout {

namespace {
// The registration subsystem joins typed numbers the same way; this library does not depend on it.
QString joinHouseholdNumber(const QString& trimmedPrefix, const QString& trimmedSerial) {
    return trimmedPrefix + QLatin1Char('-') + trimmedSerial;
}
}  // namespace

NumberCheckScreen::NumberCheckScreen(const CheckTexts& texts) : ui_(std::make_unique<Ui::numbercheck>()) {
    ui_->setupUi(this);
    adopt(texts, ui_->Label3, ui_->Label4, {ui_->Text1, ui_->Text2}, ui_->Command2, ui_->Command1);
}

NumberCheckScreen::~NumberCheckScreen() = default;

bool NumberCheckScreen::numberTyped() {
    if (!anyBoxEmpty()) {
        return true;
    }
    refuse(QStringLiteral("户号未输入或格式不正确"), kWarningTitle);
    return false;
}

QString NumberCheckScreen::typedNumber() const {
    return joinHouseholdNumber(typed(0), typed(1));
}

}  // namespace huji::moveout
