#include "moveout/idcheck.h"

#include "ui_idcheck.h"

namespace huji::moveout {

IdCheckScreen::IdCheckScreen(const CheckTexts& texts) : ui_(std::make_unique<Ui::idcheck>()) {
    ui_->setupUi(this);
    adopt(texts, ui_->Label3, ui_->Label4, {ui_->Text1}, ui_->Command2, ui_->Command1);
}

IdCheckScreen::~IdCheckScreen() = default;

}  // namespace huji::moveout
