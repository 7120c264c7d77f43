#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace huji {

// What a menu entry or toolbar button does to open its screen (and anything the entry does besides).
// The main window itself locks the menus and sets the status text, as the entry says.
using ScreenOpener = std::function<void()>;

// How choosing an entry treats the main window besides opening its screen.
enum class Lock {
    // The screen stands beside the menus, which stay usable (a report window).
    None,
    // The menus and the toolbar wait until the screen is left; the exit button stays.
    Menus,
    // A dialog beside the main window waits for its answer; nothing else may be done meanwhile.
    MenusExitAndWindow,
};

// The groups of entries in the main window's menus; each sits at one place of the skeleton (menuSkeleton),
// so an entry names its place without a string to match. Entries keep their registration order within a
// section, so a section that neighbours another without a separator keeps the two subsystems apart.
enum class MenuSection {
    HouseholdsIn,      // 户籍管理
    HouseholdsOut,     // 户籍管理, right after HouseholdsIn
    PersonsIn,         // 户籍管理
    PersonsOut,        // 户籍管理, right after PersonsIn
    Cancellations,     // 户籍管理
    Cards,             // 户籍管理
    HouseholdNumbers,  // 查询修改
    Records,           // 查询修改: households' and persons' details
    Addresses,         // 查询修改
    Lists,             // 查询修改 › 列表查询
    Reports,           // 报表统计
    UserList,          // 系统管理
    Accounts,          // 系统管理
    OperatorLog,       // 系统管理
    Backup,            // 数据库管理
    Clearing,          // 数据库管理 › 清空数据库
};

// One menu entry as its subsystem registers it; it joins the end of its section.
struct MenuEntry {
    MenuSection section;
    // The action's object name, "ruhome".
    QString name;
    // With its access key, "添加或迁入户口 [&H]".
    QString caption;
    // Shown once the entry has opened its screen.
    QString statusText;
    Lock lock = Lock::Menus;
    ScreenOpener opener;
    // Withheld from everyone but "admin", as the administrator's menus are; every entry of those menus is so
    // without saying it.
    bool adminOnly = false;
};

// The entries the subsystems have registered, in the order they came.
class MenuEntries {
  public:
    void add(MenuEntry entry);
    // Null when no entry has the name.
    const MenuEntry* find(const QString& name) const;
    std::vector<const MenuEntry*> inSection(MenuSection section) const;
    // Why these entries cannot make the main window's menus, one line a fault; empty when they can.
    QStringList faults() const;

  private:
    std::vector<MenuEntry> entries_;
};

// The entries of the running program; each subsystem's install() fills it before the main window is built.
MenuEntries& registeredEntries();
void registerEntry(MenuEntry entry);
// False, with each fault written to the error output, when the registered entries do not fit the menus.
bool menuEntriesComplete();

// Whether only "admin" may choose the entry: by its own flag or by the menu it sits in.
bool adminOnly(const MenuEntry& entry);

// The shell's own entry, in 户籍管理 and on the toolbar: it asks whether to end the program.
inline const QString kExitEntry = QStringLiteral("exit");

// The menu structure the entries fill: top menus, submenus, separators and sections, in their order.
struct MenuItem {
    enum class Kind { Section, Separator, Submenu, Exit };
    Kind kind;
    QString name;
    QString caption;
    MenuSection section{};
    std::vector<MenuItem> items;
};

struct TopMenu {
    QString name;
    QString caption;
    // Shown when the menu opens, whether or not an entry is then chosen.
    QString statusText;
    // Enabled for "admin" only.
    bool adminOnly;
    std::vector<MenuItem> items;
};

const std::vector<TopMenu>& menuSkeleton();

// A toolbar button runs a registered entry (or the exit entry) under its own tool tip.
struct ToolbarButton {
    QString name;
    QString toolTip;
    QString entry;
    // Empty when the entry's own status text is shown.
    QString statusText;
    // As its entry is; said here as well, so that the button is withheld even where its entry is missing.
    bool adminOnly = false;
};

const std::vector<ToolbarButton>& toolbarButtons();

}  // namespace huji
