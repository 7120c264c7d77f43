/*
 * Runs the entry form for an identity number. The constructor hands its controls to the base
 * class, and derived screens use the protected methods to test, read and reject the entry.
 */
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
    adopt(texts, headingLabel(), hintLabel(), idNumberBox(), enterButton(), cancelButton());
    pressOnEnter({idNumberBox()}, enterButton());
}

IdCheckScreen::~IdCheckScreen() = default;

QLabel* IdCheckScreen::headingLabel() const {
    return ui_->Label3;
}
QLabel* IdCheckScreen::hintLabel() const {
    return ui_->Label4;
}
QLineEdit* IdCheckScreen::idNumberBox() const {
    return ui_->Text1;
}
QPushButton* IdCheckScreen::cancelButton() const {
    return ui_->Command1;
}
QPushButton* IdCheckScreen::enterButton() const {
    return ui_->Command2;
}

// Three blanks give false here, while typedNumber turns them into an empty text, so the look-up
// can still receive an empty number.
bool IdCheckScreen::nothingTyped() const {
    return idNumberBox()->text().isEmpty();
}

QString IdCheckScreen::typedNumber() const {
    return idNumberBox()->text().trimmed();
}

// The empty list names no box to clear, unlike in refuse, which passes the number box.
void IdCheckScreen::warn(const QString& text) {
    refuseEntry(this, text, kWarningTitle, {}, idNumberBox());
}

void IdCheckScreen::refuse(const QString& text, const QString& title) {
    refuseEntry(this, text, title, {idNumberBox()}, idNumberBox());
}

}  // namespace huji::moveout
