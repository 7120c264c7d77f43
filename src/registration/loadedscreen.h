#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "shell/screens.h"

namespace huji::registration {

// The registration screens take the whole working area.
inline void showRegistrationScreen(QWidget* screen) {
    showMaximisedScreen(screen);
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
        showRegistrationScreen(screen);
        return screen;
    }

    // Forgets the loaded screen without closing it and hands it over; null when none is loaded.
    Screen* release() {
        Screen* screen = get();
        screen_ = nullptr;
        return screen;
    }

    void close() {
        if (Screen* screen = release()) {
            discardScreen(screen);
        }
    }

  private:
    QPointer<Screen> screen_;
};

}  // namespace huji::registration
