/*
 * Wires a screen where the find button, or Enter in the number box, hands the box and the answer
 * label to the shared showHouseholdOfHead(), so the screen itself keeps no result.
 */
#include "query/frmchuhao.h"

#include "aids/numberentry.h"
#include "shell/characterlimit.h"
#include "shell/screens.h"
#include "ui_frmchuhao.h"

namespace huji::query {

frmchuhao::frmchuhao(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmchuhao>()) {
    // Must come first: the accessors below return pointers that setupUi() fills in.
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // The operator types at once where the number goes.
    setFocusProxy(headIdNumberBox());
    connect(findButton(), &QPushButton::clicked, this, &frmchuhao::findHouseholdNumber);
    pressOnEnter({headIdNumberBox()}, findButton());
    connect(closeButton(), &QPushButton::clicked, this, &frmchuhao::leave);
}

// Defined where the Ui type is complete, as unique_ptr needs that to delete it.
frmchuhao::~frmchuhao() = default;

QLineEdit* frmchuhao::headIdNumberBox() const {
    return ui_->Text3;
}
QLabel* frmchuhao::foundNumberLabel() const {
    return ui_->Label7;
}
QPushButton* frmchuhao::closeButton() const {
    return ui_->Command1;
}
QPushButton* frmchuhao::findButton() const {
    return ui_->Command2;
}

void frmchuhao::findHouseholdNumber() {
    showHouseholdOfHead(this, headIdNumberBox(), foundNumberLabel());
}

void frmchuhao::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
