#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "shell/screens.h"

namespace huji::registration {

// The registration screens take the whole working area: showScreen fixes a screen to its designed
// size, so the frame and the screen are let grow again before the frame is maximised.
inline void showMaximisedScreen(QWidget* screen) {
    QMdiSubWindow* frame = showScreen(screen);
    for (QWidget* widget : {static_cast<QWidget*>(frame), screen}) {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    frame->showMaximized();
    screen->setFocus();
}

// The one loaded instance of a registration screen, shown or hidden, kept until it is closed.
template <typename Screen>
class LoadedScreen {
  public:
    Screen* get() const { return screen_.data(); }

    // Closes the loaded screen, if any, and shows a freshly loaded one.
    Screen* loadAfresh() {
        close();
        auto* screen = new Screen();
        screen_ = screen;
        showMaximisedScreen(screen);
        return screen;
    }

    void close() {
        if (Screen* screen = get()) {
            screen_ = nullptr;
            discardScreen(screen);
        }
    }

  private:
    QPointer<Screen> screen_;
};

}  // namespace huji::registration
