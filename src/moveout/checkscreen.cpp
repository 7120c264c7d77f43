#include "moveout/checkscreen.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "shell/screens.h"

namespace huji::moveout {

void CheckScreen::adopt(const CheckTexts& texts, QLabel* heading, QLabel* hint, QLineEdit* firstBox,
                        QAbstractButton* enterButton, QAbstractButton* cancelButton) {
    dressCheckScreen(this, heading, hint, texts);
    setFocusProxy(firstBox);
    connect(enterButton, &QAbstractButton::clicked, this, &CheckScreen::enter);
    connect(cancelButton, &QAbstractButton::clicked, this, &CheckScreen::cancel);
}

void CheckScreen::openRecord(QWidget* record) {
    replaceWithRecord(this, record);
}

void CheckScreen::cancel() {
    leaveToIdle(this);
}

}  // namespace huji::moveout
