#pragma once

#include <QString>

class QMdiArea;
class QWidget;

namespace huji {

// What the working screens may ask of the main window, without depending on all of it.
class MainMenus {
  public:
    virtual ~MainMenus() = default;

    virtual void SetStatusText(const QString& text) = 0;
    // How many rows the open list shows ("共 N 条"); the empty text hides the panel.
    virtual void SetCountText(const QString& text) = 0;
    // Disables the five top-level menus and toolbar buttons Command1 to Command4.
    virtual void LockMainMenus() = 0;
    // Enables the menus by the rights of CurrentUser; the status text stays.
    virtual void ReenableMainMenus() = 0;
    // ReenableMainMenus, then the status text "<就绪>".
    virtual void RestoreMainMenus() = 0;
    // The toolbar's exit button, Command5.
    virtual void setExitButtonEnabled(bool enabled) = 0;
    // Disables or enables the main window as a whole, while a dialog beside it waits for an answer.
    virtual void setMainWindowEnabled(bool enabled) = 0;
    virtual QWidget* window() = 0;
    virtual QMdiArea* workspace() = 0;
};

// The one main window of the running program.
MainMenus& mainMenus();
// False before the login and while the main window is being taken down.
bool hasMainMenus();
void setMainMenus(MainMenus* menus);

}  // namespace huji
