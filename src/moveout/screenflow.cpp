#include "moveout/screenflow.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QWidget>

#include "shell/mainmenus.h"
#include "shell/screens.h"

namespace huji::moveout {

void dressCheckScreen(QWidget* screen, QLabel* heading, QLabel* hint, const CheckTexts& texts) {
    screen->setObjectName(texts.name);
    screen->setWindowTitle(texts.caption);
    heading->setText(texts.heading);
    useSongFont(heading, 15.75);
    hint->setText(texts.hint);
}

void leaveScreen(QWidget* screen) {
    discardScreen(screen);
    mainMenus().RestoreMainMenus();
}

void closeScreenKeepingStatus(QWidget* screen) {
    discardScreen(screen);
    mainMenus().ReenableMainMenus();
}

void showMaximised(QWidget* screen) {
    QMdiSubWindow* frame = showScreen(screen);
    // showScreen fixes the size of the small verification screens; a record screen grows instead.
    for (QWidget* widget : {static_cast<QWidget*>(frame), screen}) {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    frame->showMaximized();
}

void replaceWithRecord(QWidget* check, QWidget* record) {
    discardScreen(check);
    showMaximised(record);
}

void useSongFont(QWidget* widget, qreal pointSize) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(pointSize);
    widget->setFont(font);
}

}  // namespace huji::moveout
