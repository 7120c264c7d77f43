#include "output/workspace.h"

#include <QMdiSubWindow>
#include <QWidget>

#include "shell/screens.h"

namespace huji::output {

void showMaximisedScreen(QWidget* screen) {
    QMdiSubWindow* frame = showScreen(screen);
    // showScreen fixes a working screen's size; a maximised one follows the workspace instead.
    screen->setMinimumSize(0, 0);
    screen->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame->setMinimumSize(0, 0);
    frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame->showMaximized();
    screen->setFocus();
}

}  // namespace huji::output
