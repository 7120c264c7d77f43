#pragma once

#include <QPointer>

#include "shell/screens.h"

namespace huji::registration {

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
        // The registration screens take the whole working area.
        showMaximisedScreen(screen);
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
