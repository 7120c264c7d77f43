#include "admin/accountscreen.h"

#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "store/users.h"

namespace huji::admin {

AccountScreen::AccountScreen(QWidget* parent) : QWidget(parent) {}

void AccountScreen::open() {
    if (shown_) {
        unhideScreen(this);
    } else {
        showScreen(this);
        shown_ = true;
    }
    // Every entry starts at the user name.
    nameBox()->setFocus();
}

QLineEdit* AccountScreen::nameBox() const {
    return findChild<QLineEdit*>(QStringLiteral("Text1"));
}

bool AccountScreen::refuseFirstEmpty(std::initializer_list<Required> boxes) {
    for (const Required& required : boxes) {
        if (required.box->text().isEmpty()) {
            refuse(required.message, required.box);
            return true;
        }
    }
    return false;
}

void AccountScreen::refuse(const QString& message, QLineEdit* focus) {
    ShowMessage(this, message, kWarningTitle);
    if (focus != nullptr) {
        focus->setFocus();
    }
}

void AccountScreen::refuseAndEmpty(const QString& message, QLineEdit* focus) {
    ShowMessage(this, message, kWarningTitle);
    emptyBoxes();
    focus->setFocus();
}

void AccountScreen::emptyBoxes() {
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        box->clear();
    }
}

AccountScreen::AccountCheck AccountScreen::checkAccount(store::Connection& db, const QString& name,
                                                        const QString& password) {
    if (!store::users::nameExists(db, name)) {
        return AccountCheck::NoSuchUser;
    }
    return store::users::passwordMatches(db, name, password) ? AccountCheck::Verified : AccountCheck::WrongPassword;
}

bool AccountScreen::refuseUnverified(AccountCheck outcome, const QString& wrongPassword,
                                     QLineEdit* wrongPasswordFocus) {
    switch (outcome) {
        case AccountCheck::NoSuchUser:
            refuseNoSuchUser();
            return true;
        case AccountCheck::WrongPassword:
            refuse(wrongPassword, wrongPasswordFocus);
            return true;
        case AccountCheck::Verified:
            break;
    }
    return false;
}

void AccountScreen::refuseNoSuchUser() {
    refuseAndEmpty(QStringLiteral("系统中无此用户"), nameBox());
}

void AccountScreen::leaveCancelled() {
    hideScreen(this);
    emptyBoxes();
    mainMenus().RestoreMainMenus();
}

void AccountScreen::leaveAfterChange() {
    hideScreen(this);
    emptyBoxes();
    mainMenus().ReenableMainMenus();
}

}  // namespace huji::admin
