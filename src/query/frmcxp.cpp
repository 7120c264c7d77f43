#include "query/frmcxp.h"

#include "aids/refusal.h"
#include "query/screenwork.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "ui_frmcxp.h"

namespace huji::query {

frmcxp::frmcxp(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmcxp>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // The operator types at once where the number goes.
    setFocusProxy(ui_->Text1);
    dressVerificationHeading(ui_->Label3, ui_->Image1);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmcxp::findPerson);
    pressOnEnter({ui_->Text1}, ui_->Command2);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmcxp::leave);
}

frmcxp::~frmcxp() = default;

void frmcxp::findPerson() {
    if (ui_->Text1->text().isEmpty()) {
        Refuse(this, QStringLiteral("请输入要查询人员的身份证号"), kWarningTitle, {}, ui_->Text1);
        return;
    }
    if (openPersonRecord(this, ui_->Text1->text().trimmed()) == RecordLookup::Missing) {
        Refuse(this, QStringLiteral("无此身份证号，请重新输入"), QString(), {ui_->Text1}, ui_->Text1);
    }
}

void frmcxp::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
