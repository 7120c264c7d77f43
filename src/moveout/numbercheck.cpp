#include "moveout/numbercheck.h"

#include "shell/guard.h"
#include "ui_numbercheck.h"

namespace huji::moveout {

namespace {
// The registration subsystem joins typed numbers the same way; this library does not depend on it.
QString joinHouseholdNumber(const QString& prefix, const QString& serial) {
    return prefix.trimmed() + QLatin1Char('-') + serial.trimmed();
}
}  // namespace

NumberCheckScreen::NumberCheckScreen(const CheckTexts& texts) : ui_(std::make_unique<Ui::numbercheck>()) {
    ui_->setupUi(this);
    dressCheckScreen(this, ui_->Label3, ui_->Label4, texts);
    setFocusProxy(ui_->Text1);
    connect(ui_->Command2, &QPushButton::clicked, this, &NumberCheckScreen::enter);
    connect(ui_->Command1, &QPushButton::clicked, this, &NumberCheckScreen::cancel);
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
    return joinHouseholdNumber(ui_->Text1->text(), ui_->Text2->text());
}

void NumberCheckScreen::refuse(const QString& text, const QString& title) {
    ShowMessage(this, text, title);
    clearNumber();
    ui_->Text1->setFocus();
}

void NumberCheckScreen::clearNumber() {
    ui_->Text1->clear();
    ui_->Text2->clear();
}

void NumberCheckScreen::openRecord(QWidget* record) {
    replaceWithRecord(this, record);
}

void NumberCheckScreen::cancel() {
    leaveScreen(this);
}

}  // namespace huji::moveout
