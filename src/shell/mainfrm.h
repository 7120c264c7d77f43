#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <vector>

#include "shell/mainmenus.h"

class QLabel;
class QMenu;
class QAction;
class QTimer;

namespace Ui {
class mainfrm;
}

namespace huji {

class exit1;

// One entry of the menu tree; a caption "-" is a separator, an entry with a submenu opens it.
struct MenuEntry {
    QString name;
    QString caption;
    std::vector<MenuEntry> submenu;
};

struct TopMenu {
    QString name;
    QString caption;
    QString statusText;
    std::vector<MenuEntry> entries;
};

// The multiple-document main window: menus, toolbar, status bar and the area the screens open in.
class mainfrm : public QMainWindow, public MainMenus {
    Q_OBJECT

  public:
    explicit mainfrm(QWidget* parent = nullptr);
    ~mainfrm() override;

    void SetStatusText(const QString& text) override;
    void LockMainMenus() override;
    void ReenableMainMenus() override;
    void RestoreMainMenus() override;
    void setExitButtonEnabled(bool enabled) override;
    void setMainWindowEnabled(bool enabled) override;
    QWidget* window() override { return this; }
    QMdiArea* workspace() override;

    QString statusText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QMenu* addTopMenu(const QString& name, const QString& caption, const QString& statusText);
    void addEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
    void chooseEntry(const QString& name);
    void askToExit();
    void confirmExit();
    void cancelExit();
    void refreshDate();

    std::unique_ptr<Ui::mainfrm> ui_;
    QList<QMenu*> topMenus_;
    QHash<QString, QAction*> commands_;
    QLabel* statusPanel_ = nullptr;
    QLabel* datePanel_ = nullptr;
    QTimer* dateTimer_ = nullptr;
    QPointer<exit1> exitQuestion_;
};

// The main window of the running program; null before the login.
mainfrm* theMainWindow();

}  // namespace huji
