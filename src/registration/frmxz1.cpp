#include "registration/frmxz1.h"

#include "aids/numberentry.h"
#include "aids/refusal.h"
#include "registration/frmpeople.h"
#include "rules/householdnumber.h"
#include "shell/characterlimit.h"
#include "shell/fonts.h"
#include "shell/guard.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "store/households.h"
#include "ui_frmxz1.h"

namespace huji::registration {

frmxz1::frmxz1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmxz1>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    useSongFont(ui_->Label6, 15.75);
    ui_->Image1->setPixmap(
        pictures::userIcon().scaled(ui_->Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setFocusProxy(ui_->Text1);

    connect(ui_->Command1, &QPushButton::clicked, this, &frmxz1::confirm);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmxz1::findHouseholdOfHead);
    connect(ui_->Command3, &QPushButton::clicked, this, &frmxz1::cancel);
}

frmxz1::~frmxz1() = default;

void frmxz1::refuseNumber(const QString& message) {
    Refuse(this, message, kWarningTitle, {ui_->Text1, ui_->Text2}, ui_->Text1);
}

void frmxz1::confirm() {
    if (!rules::HouseholdNumberTyped(ui_->Text1->text(), ui_->Text2->text())) {
        refuseNumber(QStringLiteral("所属户的户号未输入或格式不正确"));
        return;
    }
    if (!ui_->Option1->isChecked() && !ui_->Option2->isChecked()) {
        ShowMessage(this, QStringLiteral("请选择要进行何种操作"), kWarningTitle);
        return;
    }
    std::optional<store::HouseholdRecord> found;
    if (!runOnRegister(this, [&](store::Connection& db) {
            found = store::households::find(db, rules::AssembleHouseholdNumber(ui_->Text1->text(), ui_->Text2->text()));
        })) {
        return;
    }
    if (!found) {
        refuseNumber(QStringLiteral("对不起，没有此户，请重新输入"));
        return;
    }
    session().PersonFormMode = ui_->Option1->isChecked() ? PersonFormRequest::AddToExisting : PersonFormRequest::MoveIn;
    session().TargetHouseholdPrefix = ui_->Text1->text().trimmed();
    session().TargetHouseholdSerial = ui_->Text2->text().trimmed();
    session().TargetHouseholdMovedOut = found->movedOut;
    discardScreen(this);
    frmpeople::loadAfresh();
}

void frmxz1::findHouseholdOfHead() {
    showHouseholdOfHead(this, ui_->Text3, ui_->Label7);
}

void frmxz1::cancel() {
    leaveToIdle(this);
}

}  // namespace huji::registration
