/*
 * Carries an account screen from opening through its checks and refusals to leaving. A derived
 * screen has to call adoptNameBox before open, since the name box is used without a null check.
 * The outcome of checkAccount goes to refuseUnverified, whose false result lets the caller go on.
 * Both ways out hide and empty the screen and differ in the menu call that follows.
 */
#include "admin/accountscreen.h"

#include "aids/refusal.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"
#include "store/users.h"

namespace huji::admin {

AccountScreen::AccountScreen(QWidget* parent) : QWidget(parent) {}

void AccountScreen::open() {
    if (shown_) {
        unhideScreen(this);
    } else {
        showScreen(this);
        // Not reset when the screen is hidden, so later openings take the other branch.
        shown_ = true;
    }
    // Every entry starts at the user name.
    nameBox_->setFocus();
}

void AccountScreen::adoptNameBox(QLineEdit* box) {
    nameBox_ = box;
}

bool AccountScreen::refuseFirstEmpty(std::initializer_list<Required> boxes) {
    // The order of the list decides which box is reported; text is not trimmed, so a single space
    // passes.
    for (const Required& required : boxes) {
        if (required.box->text().isEmpty()) {
            refuse(required.message, required.box);
            return true;
        }
    }
    return false;
}

void AccountScreen::refuse(const QString& message, QLineEdit* focus) {
    refuseEntry(this, message, kWarningTitle, {}, focus);
}

void AccountScreen::refuseAndStartOver(const QString& message) {
    // No box is passed, as the focus is set below once the boxes are empty.
    refuse(message, nullptr);
    emptyBoxes();
    nameBox_->setFocus();
}

void AccountScreen::emptyBoxes() {
    // Searches nested children too, so boxes a derived screen adds are included.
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
            // Unlike an unknown user, a wrong password leaves the typed entries in place.
            refuse(wrongPassword, wrongPasswordFocus);
            return true;
        case AccountCheck::Verified:
            break;
    }
    return false;
}

void AccountScreen::refuseNoSuchUser() {
    refuseAndStartOver(QStringLiteral("系统中无此用户"));
}

void AccountScreen::putAway() {
    hideScreen(this);
    emptyBoxes();
}

void AccountScreen::leaveCancelled() {
    putAway();
    mainMenus().RestoreMainMenus();
}

void AccountScreen::leaveAfterChange() {
    putAway();
    mainMenus().ReenableMainMenus();
}

}  // namespace huji::admin
