#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "store/connection.h"

namespace huji::admin {

// What the three account screens share: they stay loaded while hidden, every way out empties
// their boxes, and their refusals put the focus into the offending box.
class AccountScreen : public QWidget {
    Q_OBJECT

  public:
    // Shows the screen again after it was hidden, or for the first time, ready for a new entry.
    void open();

  protected:
    explicit AccountScreen(QWidget* parent = nullptr);
    // The user name box, where every entry starts; given once the screen's form is set up.
    void adoptNameBox(QLineEdit* box);

    struct Required {
        QLineEdit* box;
        QString message;
    };
    // The refusal of the first box left empty (as typed); true when there was one.
    bool refuseFirstEmpty(std::initializer_list<Required> boxes);
    void refuse(const QString& message, QLineEdit* focus);
    // A refusal after which the entry starts over: every box is emptied, the focus in the user name.
    void refuseAndStartOver(const QString& message);
    enum class AccountCheck { Verified, NoSuchUser, WrongPassword };
    // Looks the account up by name first, then verifies its password. Throws StoreError.
    static AccountCheck checkAccount(store::Connection& db, const QString& name, const QString& password);
    // The refusal of an account that was not found or not verified; true when there was one.
    bool refuseUnverified(AccountCheck outcome, const QString& wrongPassword, QLineEdit* wrongPasswordFocus);
    // No account of that name: the entry starts over at the user name.
    void refuseNoSuchUser();
    // Leaving by the cancel button: back to the idle main window.
    void leaveCancelled();
    // Leaving after the change was made: the menus come back, the status text stays.
    void leaveAfterChange();

  private:
    void emptyBoxes();
    // Hidden with its boxes emptied, ready to be shown again.
    void putAway();

    QLineEdit* nameBox_ = nullptr;
    bool shown_ = false;
};

// The one loaded instance of an account screen; created on first use, deleted with the main window.
template <typename Screen>
void openAccountScreen(QPointer<Screen>& instance) {
    if (instance.isNull()) {
        instance = new Screen();
    }
    instance->open();
}

}  // namespace huji::admin
