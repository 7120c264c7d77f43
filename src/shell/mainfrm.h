#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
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
struct MenuEntry;
struct MenuItem;

// The multiple-document main window: menus, toolbar, status bar and the area the screens open in.
class mainfrm : public QMainWindow, public MainMenus {
    Q_OBJECT

  public:
    explicit mainfrm(QWidget* parent = nullptr);
    ~mainfrm() override;

    void SetStatusText(const QString& text) override;
    void SetCountText(const QString& text) override;
    void LockMainMenus() override;
    void ReenableMainMenus() override;
    void RestoreMainMenus() override;
    void setExitButtonEnabled(bool enabled) override;
    void setMainWindowEnabled(bool enabled) override;
    QWidget* window() override { return this; }
    QMdiArea* workspace() override;

    QString statusText() const;
    QString countText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QMenu* addTopMenu(const QString& name, const QString& caption, const QString& statusText);
    void addItems(QMenu* menu, const std::vector<MenuItem>& items);
    void addEntry(QMenu* menu, const MenuEntry& entry);
    void applyRights(bool administrator);
    void choose(const MenuEntry& entry, const QString& statusText);
    void askToExit();
    void confirmExit();
    void cancelExit();
    void refreshDate();

    std::unique_ptr<Ui::mainfrm> ui_;
    QList<QMenu*> topMenus_;
    // The toolbar buttons that run an entry, Command1 to Command4.
    QList<QAction*> entryButtons_;
    QAction* exitButton_ = nullptr;
    // Entries of the general menus that only "admin" may choose.
    QList<QAction*> adminEntries_;
    // Top menus and buttons that only "admin" may use.
    QSet<QObject*> adminOnly_;
    QLabel* statusPanel_ = nullptr;
    QLabel* countPanel_ = nullptr;
    QLabel* datePanel_ = nullptr;
    QTimer* dateTimer_ = nullptr;
    QPointer<exit1> exitQuestion_;
};

// The main window of the running program; null before the login.
mainfrm* theMainWindow();

}  // namespace huji
