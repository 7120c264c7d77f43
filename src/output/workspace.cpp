/*
 * Shows an output screen through the shell, then gives it the keyboard focus.
 */
#include "output/workspace.h"

#include <QMdiSubWindow>
#include <QWidget>

#include "shell/screens.h"

namespace huji::output {

void showOutputScreen(QWidget* screen) {
    huji::showMaximisedScreen(screen);
    screen->setFocus();
}

}  // namespace huji::output
