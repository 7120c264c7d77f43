/*
 * Changes an account's password from four boxes: name, old password, new password and its
 * repetition. What can be judged from the boxes alone is refused first, without touching the
 * register; then the old password is checked and the new one written in a single piece of register
 * work. The screen is left only after success or by cancelling, so a refused entry can be
 * corrected and sent again.
 */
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
    adoptNameBox(nameBox());
    connect(changeButton(), &QPushButton::clicked, this, &frmxg::changePassword);
    pressOnEnter({nameBox(), oldPasswordBox(), newPasswordBox(), confirmationBox()}, changeButton());
    connect(cancelButton(), &QPushButton::clicked, this, &frmxg::cancel);
}

frmxg::~frmxg() = default;

QLineEdit* frmxg::nameBox() const {
    return ui_->Text1;
}
QLineEdit* frmxg::oldPasswordBox() const {
    return ui_->Text2;
}
QLineEdit* frmxg::newPasswordBox() const {
    return ui_->Text3;
}
QLineEdit* frmxg::confirmationBox() const {
    return ui_->Text4;
}
QPushButton* frmxg::changeButton() const {
    return ui_->Command1;
}
QPushButton* frmxg::cancelButton() const {
    return ui_->Command2;
}

void frmxg::changePassword() {
    // The order of the list is the order of the boxes on the way through the form, each with its
    // own message.
    if (refuseFirstEmpty({{nameBox(), QStringLiteral("请输入用户名")},
                          {oldPasswordBox(), QStringLiteral("请输入旧密码")},
                          {newPasswordBox(), QStringLiteral("请输入新密码")},
                          {confirmationBox(), QStringLiteral("请确认密码")}})) {
        return;
    }
    // Compared character by character: "Abc1" and "abc1" differ, and so do "abc1" and "abc1 ".
    if (newPasswordBox()->text() != confirmationBox()->text()) {
        refuse(QStringLiteral("密码不一致"), confirmationBox());
        return;
    }
    const QString name = nameBox()->text().trimmed();
    const QString oldPassword = oldPasswordBox()->text();
    const QString newPassword = newPasswordBox()->text();
    AccountCheck outcome = AccountCheck::Verified;
    const bool done = runOnRegister(this, [&](store::Connection& db) {
        // The check's result decides inside the same work whether anything is written; with any
        // outcome but Verified the account is left untouched and the refusal follows below.
        outcome = checkAccount(db, name, oldPassword);
        if (outcome == AccountCheck::Verified) {
            store::operations::changePassword(db, currentActor(), name, newPassword);
        }
    });
    // Must be tested before `outcome`, which still reads Verified if the work failed before the
    // check.
    if (!done) {
        return;
    }
    if (refuseUnverified(outcome, QStringLiteral("旧密码不正确"), oldPasswordBox())) {
        return;
    }
    ShowMessage(this, QStringLiteral("密码修改成功！"), kNoticeTitle);
    leaveAfterChange();
}

void frmxg::cancel() {
    leaveCancelled();
}

}  // namespace huji::admin
