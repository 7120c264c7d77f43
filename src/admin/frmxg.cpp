#include "admin/frmxg.h"

#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/operations.h"
#include "ui_frmxg.h"

namespace huji::admin {

frmxg::frmxg(QWidget* parent) : AccountScreen(parent), ui_(std::make_unique<Ui::frmxg>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    adoptNameBox(ui_->Text1);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmxg::changePassword);
    pressOnEnter({ui_->Text1, ui_->Text2, ui_->Text3, ui_->Text4}, ui_->Command1);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmxg::cancel);
}

frmxg::~frmxg() = default;

void frmxg::changePassword() {
    if (refuseFirstEmpty({{ui_->Text1, QStringLiteral("请输入用户名")},
                          {ui_->Text2, QStringLiteral("请输入旧密码")},
                          {ui_->Text3, QStringLiteral("请输入新密码")},
                          {ui_->Text4, QStringLiteral("请确认密码")}})) {
        return;
    }
    if (ui_->Text3->text() != ui_->Text4->text()) {
        refuse(QStringLiteral("密码不一致"), ui_->Text4);
        return;
    }
    const QString name = ui_->Text1->text().trimmed();
    const QString oldPassword = ui_->Text2->text();
    const QString newPassword = ui_->Text3->text();
    AccountCheck outcome = AccountCheck::Verified;
    const bool done = runOnRegister(this, [&](store::Connection& db) {
        outcome = checkAccount(db, name, oldPassword);
        if (outcome == AccountCheck::Verified) {
            store::operations::changePassword(db, currentActor(), name, newPassword);
        }
    });
    if (!done) {
        return;
    }
    if (refuseUnverified(outcome, QStringLiteral("旧密码不正确"), ui_->Text2)) {
        return;
    }
    ShowMessage(this, QStringLiteral("密码修改成功！"), kNoticeTitle);
    leaveAfterChange();
}

void frmxg::cancel() {
    leaveCancelled();
}

}  // namespace huji::admin
