#include "query/frmcxh.h"

#include "aids/numberentry.h"
#include "aids/refusal.h"
#include "query/screenwork.h"
#include "rules/householdnumber.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "ui_frmcxh.h"

namespace huji::query {

frmcxh::frmcxh(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmcxh>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // The operator types at once where the number goes.
    setFocusProxy(ui_->Text1);
    dressVerificationHeading(ui_->Label3, ui_->Image1);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmcxh::findHousehold);
    pressOnEnter({ui_->Text1, ui_->Text2}, ui_->Command2);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmcxh::leave);
}

frmcxh::~frmcxh() = default;

void frmcxh::findHousehold() {
    if (!householdNumberTyped(this, ui_->Text1, ui_->Text2)) {
        return;
    }
    const QString number = rules::AssembleHouseholdNumber(ui_->Text1->text(), ui_->Text2->text());
    if (openHouseholdRecord(this, number) == RecordLookup::Missing) {
        Refuse(this, QStringLiteral("无此户号，请重新输入"), QString(), {ui_->Text1, ui_->Text2}, ui_->Text1);
    }
}

void frmcxh::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
