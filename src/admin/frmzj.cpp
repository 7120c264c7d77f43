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
    adoptNameBox(ui_->Text1);
    connect(ui_->Commok, &QPushButton::clicked, this, &frmzj::addAccount);
    pressOnEnter({ui_->Text1, ui_->Text2, ui_->Text3}, ui_->Commok);
    connect(ui_->Commcancel, &QPushButton::clicked, this, &frmzj::cancel);
}

frmzj::~frmzj() = default;

void frmzj::addAccount() {
    // A name of blanks only would make an account named "", which 删除用户 could never name again.
    if (ui_->Text1->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("用户名不能为空"), ui_->Text1);
        return;
    }
    if (refuseFirstEmpty({{ui_->Text2, QStringLiteral("密码不能为空")}, {ui_->Text3, QStringLiteral("请确认密码")}})) {
        return;
    }
    if (ui_->Text2->text() != ui_->Text3->text()) {
        refuse(QStringLiteral("密码不一致，请重新输入"), ui_->Text3);
        return;
    }
    const QString name = ui_->Text1->text().trimmed();
    const QString password = ui_->Text2->text();
    bool exists = false;
    const bool done = runOnRegister(
        this, [&](store::Connection& db) { exists = !store::operations::addUser(db, currentActor(), name, password); });
    if (!done) {
        return;
    }
    if (exists) {
        refuse(QStringLiteral("对不起，此用户已存在"), ui_->Text1);
        return;
    }
    ShowMessage(this, QStringLiteral("新用户添加成功！"), kNoticeTitle);
    leaveAfterChange();
}

void frmzj::cancel() {
    leaveCancelled();
}

}  // namespace huji::admin
