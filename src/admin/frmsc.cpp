/*
 * Deletes an account in two stages. The boxes, the password and the name are checked first; only
 * when they pass does a confirmation window open, whose two answers lead to deleting or to keeping
 * the account. While the question stands, this screen and the main window are disabled, and both
 * answers hand them back through endConfirmation. Nothing is carried from the first stage to the
 * second but the text still in the boxes.
 */
#include "admin/frmsc.h"

#include "admin/ts1.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/operations.h"
#include "ui_frmsc.h"

namespace huji::admin {

frmsc::frmsc(QWidget* parent) : AccountScreen(parent), ui_(std::make_unique<Ui::frmsc>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    adoptNameBox(nameBox());
    connect(deleteButton(), &QPushButton::clicked, this, &frmsc::requestDeletion);
    pressOnEnter({nameBox(), passwordBox()}, deleteButton());
    connect(cancelButton(), &QPushButton::clicked, this, &frmsc::cancel);
}

frmsc::~frmsc() {
    // The question has no parent, so it does not go with this screen by itself. The QPointer is
    // null when no question was opened or it has already been destroyed.
    if (confirmation_) {
        discardDialog(confirmation_);
    }
}

QLineEdit* frmsc::nameBox() const {
    return ui_->Text1;
}
QLineEdit* frmsc::passwordBox() const {
    return ui_->Text2;
}
QPushButton* frmsc::deleteButton() const {
    return ui_->Command1;
}
QPushButton* frmsc::cancelButton() const {
    return ui_->Command2;
}

QString frmsc::enteredName() const {
    return nameBox()->text().trimmed();
}

void frmsc::requestDeletion() {
    // Blanks around the name do not count, so " li " means "li"; the password is taken exactly as
    // typed.
    const QString name = enteredName();
    const QString password = passwordBox()->text();
    if (name.isEmpty()) {
        refuse(QStringLiteral("请输入用户名"), nameBox());
        return;
    }
    if (password.isEmpty()) {
        refuse(QStringLiteral("请输入密码"), passwordBox());
        return;
    }
    AccountCheck outcome = AccountCheck::Verified;
    // Two results come back: `done` tells whether the work on the register went through, `outcome`
    // what the check found. `outcome` starts as Verified, so it means nothing until `done` has
    // been tested.
    const bool done = runOnRegister(this, [&](store::Connection& db) { outcome = checkAccount(db, name, password); });
    if (!done) {
        return;
    }
    // After a wrong password the focus and the boxes stay as they are.
    if (refuseUnverified(outcome, QStringLiteral("密码错误"), nullptr)) {
        return;
    }
    // The store finds accounts without regard to letter case, so "ADMIN" names the administrator too.
    if (name.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0) {
        refuseAndStartOver(QStringLiteral("不能删除admin"));
        return;
    }
    askForConfirmation();
}

void frmsc::askForConfirmation() {
    confirmation_ = new ts1();
    connect(confirmation_, &ts1::confirmed, this, &frmsc::deleteAccount);
    connect(confirmation_, &ts1::declined, this, &frmsc::keepAccount);
    showDialog(confirmation_);
    beep();
    setEnabled(false);
    mainMenus().setMainWindowEnabled(false);
}

void frmsc::endConfirmation() {
    discardDialog(confirmation_);
    setEnabled(true);
    mainMenus().setMainWindowEnabled(true);
}

void frmsc::deleteAccount() {
    // The boxes are read a second time. They still hold what was checked, because the screen has
    // been disabled since the question opened.
    const QString name = enteredName();
    const QString password = passwordBox()->text();
    bool removed = false;
    const bool done = runOnRegister(confirmation_, [&](store::Connection& db) {
        removed = store::operations::removeUser(db, currentActor(), name, password);
    });
    // On a failure endConfirmation is not reached: the question is not discarded and both windows
    // stay disabled.
    if (!done) {
        return;
    }
    // Comes before either outcome is told, because a box on a disabled screen cannot take the
    // focus.
    endConfirmation();
    if (!removed) {
        // Someone else changed the account since it was checked: nothing was deleted.
        refuseNoSuchUser();
        return;
    }
    ShowMessage(mainMenus().window(), QStringLiteral("用户已经被成功删除！"), kNoticeTitle);
    leaveAfterChange();
}

void frmsc::keepAccount() {
    endConfirmation();
}

void frmsc::cancel() {
    leaveCancelled();
}

}  // namespace huji::admin
