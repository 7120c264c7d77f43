/*
 * Holds the one pointer through which screens reach the main window; mainMenus may be called while
 * it is set, which hasMainMenus tells.
 */
#include "shell/mainmenus.h"

#include <QtGlobal>

namespace huji {

namespace {
MainMenus*& current() {
    static MainMenus* menus = nullptr;
    return menus;
}
}  // namespace

MainMenus& mainMenus() {
    Q_ASSERT(current() != nullptr);
    return *current();
}

bool hasMainMenus() {
    return current() != nullptr;
}

void setMainMenus(MainMenus* menus) {
    current() = menus;
}

}  // namespace huji
