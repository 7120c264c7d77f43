#include "query/frmchuhao.h"

#include <optional>

#include "shell/guard.h"
#include "shell/refusal.h"
#include "shell/screens.h"
#include "store/connection.h"
#include "store/persons.h"
#include "ui_frmchuhao.h"

namespace huji::query {

frmchuhao::frmchuhao(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmchuhao>()) {
    ui_->setupUi(this);
    // The operator types at once where the number goes.
    setFocusProxy(ui_->Text3);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmchuhao::Command2_Click);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmchuhao::Command1_Click);
}

frmchuhao::~frmchuhao() = default;

void frmchuhao::Command2_Click() {
    if (ui_->Text3->text().isEmpty()) {
        Refuse(this, QStringLiteral("请输入户主身份证号"), kWarningTitle, {}, ui_->Text3);
        return;
    }
    std::optional<QString> number;
    const bool looked = runDatabaseWork(this, [&] {
        store::Connection db = store::OpenDatabase();
        number = store::persons::householdOfHead(db, ui_->Text3->text().trimmed());
    });
    if (!looked) {
        return;
    }
    if (!number) {
        Refuse(this, QStringLiteral("无此身份证号，或不是户主身份证号"), kWarningTitle, {ui_->Text3}, ui_->Text3);
        return;
    }
    ui_->Label7->setText(*number);
}

void frmchuhao::Command1_Click() {
    leaveToIdle(this);
}

}  // namespace huji::query
