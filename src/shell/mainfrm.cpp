/*
 * Builds the main window from tables and switches it between usable and locked. The constructor
 * turns the menu skeleton, the registered entries and the toolbar list into actions, noting on the
 * way which of them need administrator rights. A chosen action goes through choose(), which opens
 * the screen and then locks as much of the window as the entry asks; the unlocking comes back
 * through the MainMenus methods. Leaving the program takes its own path: a question beside the
 * disabled window, answered through confirmExit() or cancelExit().
 */
#include "shell/mainfrm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "shell/exit1.h"
#include "shell/keyboard.h"
#include "shell/menuentries.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "ui_mainfrm.h"

namespace huji {

namespace {

// Returns the pointer by reference, so the constructor and destructor assign through the call.
mainfrm*& currentMainWindow() {
    static mainfrm* window = nullptr;
    return window;
}

const QString kReady = QStringLiteral("<就绪>");

}  // namespace

mainfrm* theMainWindow() {
    return currentMainWindow();
}

// The order matters: applyRights() works on the lists that buildMenus() and buildToolbar() fill.
// The registered entries are read only here, so one registered later gets no menu item.
mainfrm::mainfrm(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::mainfrm>()) {
    ui_->setupUi(this);
    keyboard::install();
    setCentralWidget(ui_->MDIArea);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    // Only "admin" may use the administrator's entries; the login grants them.
    applyRights(false);
    // Registered last, so that whoever asks for the main window gets one whose menus and panels
    // exist.
    currentMainWindow() = this;
    setMainMenus(this);
}

mainfrm::~mainfrm() {
    // The question is created without a parent, so it is deleted here; the QPointer is null if it
    // has already gone.
    if (exitQuestion_) {
        delete exitQuestion_.data();
    }
    // A window that is no longer the registered one must not clear the registration of its
    // successor.
    if (currentMainWindow() == this) {
        currentMainWindow() = nullptr;
        setMainMenus(nullptr);
    }
}

QMdiArea* mainfrm::workspace() {
    return ui_->MDIArea;
}

QMenu* mainfrm::addTopMenu(const QString& name, const QString& caption, const QString& statusText) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    // Opening the menu tells what it is for, whether or not an entry is then chosen.
    connect(menu, &QMenu::aboutToShow, this, [this, statusText] { SetStatusText(statusText); });
    topMenus_ << menu;
    return menu;
}

// Calls itself for submenus, so they may nest to any depth. A section without registered entries
// adds nothing.
void mainfrm::addItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Section:
                for (const MenuEntry* entry : registeredEntries().inSection(item.section)) {
                    addEntry(menu, *entry);
                }
                break;
            case MenuItem::Kind::Separator:
                menu->addSeparator()->setObjectName(item.name);
                break;
            case MenuItem::Kind::Submenu: {
                QMenu* submenu = menu->addMenu(item.caption);
                submenu->setObjectName(item.name);
                submenu->menuAction()->setObjectName(item.name);
                addItems(submenu, item.items);
                break;
            }
            case MenuItem::Kind::Exit: {
                QAction* action = menu->addAction(item.caption);
                action->setObjectName(item.name);
                connect(action, &QAction::triggered, this, &mainfrm::askToExit);
                break;
            }
        }
    }
}

void mainfrm::addEntry(QMenu* menu, const MenuEntry& entry) {
    QAction* action = menu->addAction(entry.caption);
    action->setObjectName(entry.name);
    // The lambda holds its own copy of the entry, so the action does not depend on where the
    // registry keeps it.
    connect(action, &QAction::triggered, this, [this, entry] { choose(entry, entry.statusText); });
    // Only the entry's own flag counts here; entries of an administrator's menu are withheld by
    // disabling that menu.
    if (entry.adminOnly) {
        adminEntries_ << action;
    }
}

void mainfrm::buildMenus() {
    for (const TopMenu& top : menuSkeleton()) {
        QMenu* menu = addTopMenu(top.name, top.caption, top.statusText);
        addItems(menu, top.items);
        if (top.adminOnly) {
            adminOnly_.insert(menu);
        }
    }
}

void mainfrm::buildToolbar() {
    int number = 1;
    for (const ToolbarButton& button : toolbarButtons()) {
        // The number counts the exit button too, so the icon follows the position in the list: the
        // first button gets icon 1.
        QAction* action = ui_->Toolbar->addAction(pictures::toolbarIcon(number++), QString());
        action->setObjectName(button.name);
        action->setToolTip(button.toolTip);
        ui_->Toolbar->widgetForAction(action)->setObjectName(button.name);
        // The exit button stays out of entryButtons_, which is why LockMainMenus() leaves it
        // usable.
        if (button.entry == kExitEntry) {
            exitButton_ = action;
            connect(action, &QAction::triggered, this, &mainfrm::askToExit);
            continue;
        }
        entryButtons_ << action;
        if (button.adminOnly) {
            adminOnly_.insert(action);
        }
        // A button whose entry is missing is refused at start-up; a test may build the window without it.
        if (const MenuEntry* entry = registeredEntries().find(button.entry)) {
            const QString statusText = button.statusText.isEmpty() ? entry->statusText : button.statusText;
            connect(action, &QAction::triggered, this,
                    [this, entry = *entry, statusText] { choose(entry, statusText); });
        }
    }
    auto* spacer = new QWidget(ui_->Toolbar);
    // The expanding spacer takes the free width and pushes the decoration to the right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui_->Toolbar->addWidget(spacer);
    auto* decoration = new QLabel(ui_->Toolbar);
    decoration->setObjectName(QStringLiteral("Picture1"));
    decoration->setPixmap(pictures::toolbarDecoration());
    ui_->Toolbar->addWidget(decoration);
}

namespace {
// A sunken panel with room around its text, which stays readable while a dialog beside the main window
// has disabled it: the operator still reads what is going on.
QLabel* statusPanel(const QString& name, QWidget* bar) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setMargin(2);
    panel->setIndent(4);
    panel->setTextFormat(Qt::PlainText);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    panel->setPalette(palette);
    return panel;
}
}  // namespace

void mainfrm::buildStatusBar() {
    statusPanel_ = statusPanel(QStringLiteral("Panel1"), ui_->StatusBar);
    statusPanel_->setText(kReady);
    countPanel_ = statusPanel(QStringLiteral("Panel3"), ui_->StatusBar);
    countPanel_->hide();
    datePanel_ = statusPanel(QStringLiteral("Panel2"), ui_->StatusBar);
    ui_->StatusBar->addWidget(statusPanel_, 1);
    ui_->StatusBar->addPermanentWidget(countPanel_);
    ui_->StatusBar->addPermanentWidget(datePanel_);
    refreshDate();
    // The date panel keeps itself current across midnight.
    dateTimer_ = new QTimer(this);
    // Checked every 30 seconds, so a new date appears about half a minute after midnight at the
    // latest.
    dateTimer_->setInterval(30 * 1000);
    connect(dateTimer_, &QTimer::timeout, this, &mainfrm::refreshDate);
    dateTimer_->start();
}

void mainfrm::refreshDate() {
    datePanel_->setText(DateText());
}

QString mainfrm::statusText() const {
    return statusPanel_->text();
}

void mainfrm::SetStatusText(const QString& text) {
    statusPanel_->setText(text);
}

void mainfrm::SetCountText(const QString& text) {
    countPanel_->setText(text);
    countPanel_->setVisible(!text.isEmpty());
}

QString mainfrm::countText() const {
    return countPanel_->text();
}

// Locks are not counted: after two calls, a single ReenableMainMenus() frees everything the rights
// allow.
void mainfrm::LockMainMenus() {
    // The menu itself, not only its title action: a menu re-enabled with its window re-enables its title.
    for (QMenu* menu : topMenus_) {
        menu->setEnabled(false);
    }
    for (QAction* button : entryButtons_) {
        button->setEnabled(false);
    }
}

void mainfrm::ReenableMainMenus() {
    applyRights(session().isAdministrator());
}

void mainfrm::applyRights(bool administrator) {
    // For a user who is not the administrator, an item in adminOnly_ gives false || !true, so it
    // is disabled; any other gives false || !false and is enabled.
    const auto allowed = [&](QObject* item) { return administrator || !adminOnly_.contains(item); };
    for (QMenu* menu : topMenus_) {
        menu->setEnabled(allowed(menu));
    }
    for (QAction* button : entryButtons_) {
        button->setEnabled(allowed(button));
    }
    for (QAction* entry : adminEntries_) {
        entry->setEnabled(administrator);
    }
}

// Leaves the exit button and the window's own enabled state alone; after a MenusExitAndWindow
// entry these need setExitButtonEnabled() and setMainWindowEnabled() as well.
void mainfrm::RestoreMainMenus() {
    ReenableMainMenus();
    SetStatusText(kReady);
}

void mainfrm::setExitButtonEnabled(bool enabled) {
    exitButton_->setEnabled(enabled);
}

void mainfrm::setMainWindowEnabled(bool enabled) {
    setEnabled(enabled);
    if (enabled) {
        raise();
        activateWindow();
    }
}

// The opener must return while its screen is still open. Locking comes after it, so menus that
// were unlocked before it returned would be locked again. The status text is set last and replaces
// any the opener has set.
void mainfrm::choose(const MenuEntry& entry, const QString& statusText) {
    entry.opener();
    if (entry.lock != Lock::None) {
        LockMainMenus();
    }
    if (entry.lock == Lock::MenusExitAndWindow) {
        setExitButtonEnabled(false);
        setMainWindowEnabled(false);
    }
    SetStatusText(statusText);
}

void mainfrm::askToExit() {
    // One question at a time: a second request while it is open does nothing.
    if (exitQuestion_) {
        return;
    }
    exitQuestion_ = new exit1();
    connect(exitQuestion_, &exit1::confirmed, this, &mainfrm::confirmExit);
    connect(exitQuestion_, &exit1::cancelled, this, &mainfrm::cancelExit);
    showDialog(exitQuestion_);
    beep();
    setMainWindowEnabled(false);
    SetStatusText(QStringLiteral("·退出系统"));
}

void mainfrm::confirmExit() {
    // The program ends whether or not the log could take the row; a failure is shown first.
    logOutsideWork(exitQuestion_, {store::oplog::kinds::kExit, session().CurrentUser, {}, {}});
    seams().quit();
}

// Only the window is enabled again, since askToExit() did not lock the menus. Clearing the pointer
// lets the next askToExit() put a new question.
void mainfrm::cancelExit() {
    discardDialog(exitQuestion_);
    exitQuestion_ = nullptr;
    setMainWindowEnabled(true);
    SetStatusText(QStringLiteral("恢复操作状态"));
}

void mainfrm::closeEvent(QCloseEvent* event) {
    // The window's own close control asks the same question as the exit button.
    event->ignore();
    if (isEnabled()) {
        askToExit();
    }
}

}  // namespace huji
