/*
 * Adds an account from a name and a password typed twice. The boxes are checked before the
 * register is opened; whether the name is free is left to addUser itself, whose answer is turned
 * into a refusal or a success message. After a refusal the screen stays open with the operator's
 * entry to correct.
 */
#include "admin/frmzj.h"

#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/operations.h"
#include "ui_frmzj.h"

namespace huji::admin {

frmzj::frmzj(QWidget* parent) : AccountScreen(parent), ui_(std::make_unique<Ui::frmzj>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    adoptNameBox(nameBox());
    connect(ui_->Commok, &QPushButton::clicked, this, &frmzj::addAccount);
    pressOnEnter({nameBox(), passwordBox(), confirmationBox()}, ui_->Commok);
    connect(ui_->Commcancel, &QPushButton::clicked, this, &frmzj::cancel);
}

frmzj::~frmzj() = default;

QLineEdit* frmzj::nameBox() const {
    return ui_->Text1;
}
QLineEdit* frmzj::passwordBox() const {
    return ui_->Text2;
}
QLineEdit* frmzj::confirmationBox() const {
    return ui_->Text3;
}

void frmzj::addAccount() {
    // A name of blanks only would make an account named "", which 删除用户 could never name again.
    if (nameBox()->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("用户名不能为空"), nameBox());
        return;
    }
    if (refuseFirstEmpty(
            {{passwordBox(), QStringLiteral("密码不能为空")}, {confirmationBox(), QStringLiteral("请确认密码")}})) {
        return;
    }
    if (passwordBox()->text() != confirmationBox()->text()) {
        refuse(QStringLiteral("密码不一致，请重新输入"), confirmationBox());
        return;
    }
    // The trimmed name is what gets stored, so " wang " makes the account "wang"; blanks in the
    // password are kept.
    const QString name = nameBox()->text().trimmed();
    const QString password = passwordBox()->text();
    // addUser answers true when it added the account, hence the negation. There is no separate
    // look-up beforehand, so the answer belongs to the attempt itself.
    bool exists = false;
    const bool done = runOnRegister(
        this, [&](store::Connection& db) { exists = !store::operations::addUser(db, currentActor(), name, password); });
    // A failed piece of work leaves `exists` false, which would otherwise pass for success.
    if (!done) {
        return;
    }
    if (exists) {
        refuse(QStringLiteral("对不起，此用户已存在"), nameBox());
        return;
    }
    ShowMessage(this, QStringLiteral("新用户添加成功！"), kNoticeTitle);
    leaveAfterChange();
}

void frmzj::cancel() {
    leaveCancelled();
}

}  // namespace huji::admin
