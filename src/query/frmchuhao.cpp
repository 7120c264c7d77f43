#include "query/frmchuhao.h"

#include "aids/numberentry.h"
#include "shell/characterlimit.h"
#include "shell/screens.h"
#include "ui_frmchuhao.h"

namespace huji::query {

frmchuhao::frmchuhao(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmchuhao>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // The operator types at once where the number goes.
    setFocusProxy(ui_->Text3);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmchuhao::findHouseholdNumber);
    pressOnEnter({ui_->Text3}, ui_->Command2);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmchuhao::leave);
}

frmchuhao::~frmchuhao() = default;

void frmchuhao::findHouseholdNumber() {
    showHouseholdOfHead(this, ui_->Text3, ui_->Label7);
}

void frmchuhao::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
