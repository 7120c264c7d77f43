/*
 * Holds the fixed frame of the main window's menus and toolbar, and the registry of entries that
 * fill it. An entry names a section and the skeleton says where that section sits, so the enum
 * value alone joins the two. The faults method checks entries, skeleton and toolbar against one
 * another, and menuEntriesComplete prints what it finds. Registration has to be finished before
 * that check, and before a pointer from find or inSection is kept, because a later add may move
 * the stored entries.
 */
#include "shell/menuentries.h"

#include <QDebug>
#include <QSet>

namespace huji {

namespace {

// This helper and the next two fill MenuItem by position, so a change in the order of its members
// must be followed here and in the exit item of the skeleton.
MenuItem section(MenuSection which) {
    return {MenuItem::Kind::Section, {}, {}, which, {}};
}

MenuItem separator(const char* name) {
    return {MenuItem::Kind::Separator, QLatin1String(name), {}, {}, {}};
}

MenuItem submenu(const char* name, const QString& caption, std::vector<MenuItem> items) {
    return {MenuItem::Kind::Submenu, QLatin1String(name), caption, {}, std::move(items)};
}

// Calls visit(top menu, the menu or submenu holding the item, its position there, item) for every item
// of the skeleton, submenus' items included.
template <typename Visit>
void visitItems(const TopMenu& top, const QString& menu, const std::vector<MenuItem>& items, Visit& visit) {
    for (std::size_t position = 0; position < items.size(); ++position) {
        const MenuItem& item = items[position];
        visit(top, menu, position + 1, item);
        // Items other than submenus have an empty list, so the recursion ends there at once.
        // Inside a submenu the places start again from 1.
        visitItems(top, item.name, item.items, visit);
    }
}

template <typename Visit>
void visitSkeleton(Visit visit) {
    for (const TopMenu& top : menuSkeleton()) {
        visitItems(top, top.name, top.items, visit);
    }
}

// The result is the top menu even when the section lies in a submenu: Lists gives chaxun, not
// chalist. Null means that the skeleton has no place for the section.
const TopMenu* topMenuOf(MenuSection which) {
    const TopMenu* found = nullptr;
    visitSkeleton([&](const TopMenu& top, const QString&, std::size_t, const MenuItem& item) {
        // The kind is tested first because the other kinds carry a section value too, the zero
        // one, which equals HouseholdsIn. The walk runs on after a match, but the skeleton names
        // each section once, so there is no second match to replace it.
        if (item.kind == MenuItem::Kind::Section && item.section == which) {
            found = &top;
        }
    });
    return found;
}

// The names the main window gives its own menus, separators and buttons, which no entry may take.
QSet<QString> skeletonNames() {
    QSet<QString> names;
    for (const TopMenu& top : menuSkeleton()) {
        names.insert(top.name);
    }
    visitSkeleton([&](const TopMenu&, const QString&, std::size_t, const MenuItem& item) {
        // Section items have no name and are left out. The exit item does have one, so no entry
        // may be called "exit".
        if (!item.name.isEmpty()) {
            names.insert(item.name);
        }
    });
    for (const ToolbarButton& button : toolbarButtons()) {
        names.insert(button.name);
    }
    return names;
}

}  // namespace

void MenuEntries::add(MenuEntry entry) {
    entries_.push_back(std::move(entry));
}

const MenuEntry* MenuEntries::find(const QString& name) const {
    for (const MenuEntry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<const MenuEntry*> MenuEntries::inSection(MenuSection which) const {
    std::vector<const MenuEntry*> found;
    for (const MenuEntry& entry : entries_) {
        if (entry.section == which) {
            found.push_back(&entry);
        }
    }
    return found;
}

// Collects the faults instead of stopping at the first, in three passes: the entries, the sections
// of the skeleton, then the toolbar buttons.
QStringList MenuEntries::faults() const {
    QStringList faults;
    // The set starts with the window's own names and grows with each entry, so a duplicate is
    // reported at its later appearance: two entries named "ruhome" give one such fault, and an
    // entry named "Command1" gives one straight away.
    QSet<QString> taken = skeletonNames();
    for (const MenuEntry& entry : entries_) {
        if (entry.name.isEmpty() || entry.caption.isEmpty()) {
            faults << QStringLiteral("menu entry \"%1\" (%2) lacks a name or a caption").arg(entry.name, entry.caption);
        }
        if (!entry.opener) {
            faults << QStringLiteral("menu entry %1 has no opener").arg(entry.name);
        }
        if (taken.contains(entry.name)) {
            faults << QStringLiteral("menu entry %1 takes a name already used in the main window").arg(entry.name);
        }
        taken.insert(entry.name);
        if (topMenuOf(entry.section) == nullptr) {
            faults << QStringLiteral("menu entry %1 joins a section the menus do not have").arg(entry.name);
        }
    }
    visitSkeleton([&](const TopMenu&, const QString& menu, std::size_t position, const MenuItem& item) {
        // A section nobody has filled is a fault as well. Separators count towards the place, so a
        // missing Cards entry is reported as place 9 of guanli.
        if (item.kind == MenuItem::Kind::Section && inSection(item.section).empty()) {
            faults << QStringLiteral("menu %1 has no entries at place %2").arg(menu).arg(position);
        }
    });
    for (const ToolbarButton& button : toolbarButtons()) {
        if (button.entry == kExitEntry) {
            continue;
        }
        // The button's flag is compared with the entry's effective right, which includes that of
        // its menu. An entry backupdb registered in Backup therefore agrees with Command4 without
        // a flag of its own, since bdb is an administrator's menu.
        const MenuEntry* entry = find(button.entry);
        if (entry == nullptr) {
            faults << QStringLiteral("toolbar button %1 runs entry %2, which is not registered")
                          .arg(button.name, button.entry);
        } else if (adminOnly(*entry) != button.adminOnly) {
            faults << QStringLiteral("toolbar button %1 and its entry %2 disagree on who may use them")
                          .arg(button.name, button.entry);
        }
    }
    return faults;
}

// The registry is created on first use, so registering does not depend on the order in which
// source files initialise their statics.
MenuEntries& registeredEntries() {
    static MenuEntries entries;
    return entries;
}

void registerEntry(MenuEntry entry) {
    registeredEntries().add(std::move(entry));
}

bool menuEntriesComplete() {
    const QStringList faults = registeredEntries().faults();
    for (const QString& fault : faults) {
        // Without noquote the stream would put the text in quotation marks and escape those it
        // already contains.
        qCritical().noquote() << fault;
    }
    return faults.isEmpty();
}

// For a section the skeleton lacks there is no top menu to ask, and the entry's own flag decides
// alone.
bool adminOnly(const MenuEntry& entry) {
    const TopMenu* top = topMenuOf(entry.section);
    return entry.adminOnly || (top != nullptr && top->adminOnly);
}

// Built on the first call and constant from then on, so the TopMenu pointers that topMenuOf hands
// out stay valid.
const std::vector<TopMenu>& menuSkeleton() {
    static const std::vector<TopMenu> skeleton = {
        {QStringLiteral("guanli"),
         QStringLiteral("户籍管理(&M)"),
         QStringLiteral("对户籍进行管理"),
         false,
         {section(MenuSection::HouseholdsIn),
          section(MenuSection::HouseholdsOut),
          separator("t1"),
          section(MenuSection::PersonsIn),
          section(MenuSection::PersonsOut),
          separator("t2"),
          section(MenuSection::Cancellations),
          separator("t3"),
          section(MenuSection::Cards),
          separator("t4"),
          {MenuItem::Kind::Exit, kExitEntry, QStringLiteral("退出 [&E]"), {}, {}}}},
        {QStringLiteral("chaxun"),
         QStringLiteral("查询修改(&S)"),
         QStringLiteral("查询修改信息"),
         false,
         {section(MenuSection::HouseholdNumbers), separator("ct1"), section(MenuSection::Records), separator("ct2"),
          section(MenuSection::Addresses), separator("t10"),
          submenu("chalist", QStringLiteral("列表查询 [&L]"), {section(MenuSection::Lists)})}},
        {QStringLiteral("tongji"),
         QStringLiteral("报表统计(&C)"),
         QStringLiteral("报表与统计"),
         false,
         {section(MenuSection::Reports)}},
        {QStringLiteral("xitong"),
         QStringLiteral("系统管理(&A)"),
         QStringLiteral("对系统进行管理"),
         true,
         {section(MenuSection::UserList), separator("t11"), section(MenuSection::Accounts), separator("t12"),
          section(MenuSection::OperatorLog)}},
        {QStringLiteral("bdb"),
         QStringLiteral("数据库管理(&D)"),
         QStringLiteral("数据库管理"),
         true,
         {section(MenuSection::Backup),
          submenu("qingdb", QStringLiteral("清空数据库 [&F]"), {section(MenuSection::Clearing)})}},
    };
    return skeleton;
}

// The order matters twice: the buttons stand on the toolbar in it, and the main window picks each
// icon by it. A button that leaves out the last field is open to everyone.
const std::vector<ToolbarButton>& toolbarButtons() {
    static const std::vector<ToolbarButton> buttons = {
        {QStringLiteral("Command1"), QStringLiteral("添加或迁入户口"), QStringLiteral("ruhome"),
         QStringLiteral("添加、迁入户口")},
        {QStringLiteral("Command2"), QStringLiteral("添加或迁入人口"), QStringLiteral("rupeople"),
         QStringLiteral("添加、迁入人口")},
        {QStringLiteral("Command3"), QStringLiteral("查询住址"), QStringLiteral("czhuzhi"), {}},
        {QStringLiteral("Command4"), QStringLiteral("备份数据库"), QStringLiteral("backupdb"), {}, true},
        {QStringLiteral("Command5"), QStringLiteral("退出系统"), kExitEntry, {}},
    };
    return buttons;
}

}  // namespace huji
