/*
 * Offers free functions that dress a verification screen and swap it for a record screen, working
 * on the widgets passed in and keeping no state.
 */
#include "moveout/screenflow.h"

#include <QLabel>
#include <QWidget>

#include "shell/screens.h"

namespace huji::moveout {

void dressCheckScreen(QWidget* screen, QLabel* heading, QLabel* hint, const CheckTexts& texts) {
    screen->setObjectName(texts.name);
    screen->setWindowTitle(texts.caption);
    heading->setText(texts.heading);
    useSongFont(heading, 15.75);
    hint->setText(texts.hint);
}

void replaceWithRecord(QWidget* check, QWidget* record) {
    // The old screen is discarded before the new one is shown, so the caller must have finished
    // filling the record.
    discardScreen(check);
    showMaximisedScreen(record);
}

void useSongFont(QWidget* widget, qreal pointSize) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(pointSize);
    widget->setFont(font);
}

}  // namespace huji::moveout
