#include "moveout/idcheck.h"

#include "shell/guard.h"
#include "ui_idcheck.h"

namespace huji::moveout {

IdCheckScreen::IdCheckScreen(const CheckTexts& texts) : ui_(std::make_unique<Ui::idcheck>()) {
    ui_->setupUi(this);
    dressCheckScreen(this, ui_->Label3, ui_->Label4, texts);
    setFocusProxy(ui_->Text1);
    connect(ui_->Command2, &QPushButton::clicked, this, &IdCheckScreen::enter);
    connect(ui_->Command1, &QPushButton::clicked, this, &IdCheckScreen::cancel);
}

IdCheckScreen::~IdCheckScreen() = default;

bool IdCheckScreen::nothingTyped() const {
    return ui_->Text1->text().isEmpty();
}

QString IdCheckScreen::typedNumber() const {
    return ui_->Text1->text().trimmed();
}

void IdCheckScreen::warnNothingTyped(const QString& text) {
    ShowMessage(this, text, kWarningTitle);
    ui_->Text1->setFocus();
}

void IdCheckScreen::refuse(const QString& text, const QString& title) {
    ShowMessage(this, text, title);
    ui_->Text1->clear();
    ui_->Text1->setFocus();
}

void IdCheckScreen::openRecord(QWidget* record) {
    replaceWithRecord(this, record);
}

void IdCheckScreen::cancel() {
    leaveScreen(this);
}

}  // namespace huji::moveout
