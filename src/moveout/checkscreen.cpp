/*
 * Gives a verification screen its texts and wires its two buttons, so a subclass supplies just its
 * controls and its own enter(). Either button takes the operator off the screen: on to a record
 * screen, or back to idle.
 */
#include "moveout/checkscreen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "shell/fonts.h"
#include "shell/screens.h"

namespace huji::moveout {

void CheckScreen::adopt(const CheckTexts& texts, QLabel* heading, QLabel* hint, QLineEdit* firstBox,
                        QAbstractButton* enterButton, QAbstractButton* cancelButton) {
    setObjectName(texts.name);
    setWindowTitle(texts.caption);
    heading->setText(texts.heading);
    useSongFont(heading, 15.75);
    hint->setText(texts.hint);
    setFocusProxy(firstBox);
    // enter() is virtual, so the click runs the subclass's look-up.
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
