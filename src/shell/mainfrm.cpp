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
#include "shell/pictures.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "ui_mainfrm.h"

namespace huji {

namespace {

mainfrm*& currentMainWindow() {
    static mainfrm* window = nullptr;
    return window;
}

const QString kReady = QStringLiteral("<就绪>");

// How choosing an entry treats the main window besides opening its screen.
enum class Lock { None, Menus, MenusExitAndWindow };

struct EntryRule {
    QString statusText;
    Lock lock;
};

const QHash<QString, EntryRule>& entryRules() {
    static const QHash<QString, EntryRule> rules = {
        {QStringLiteral("ruhome"), {QStringLiteral("添加或迁入户口"), Lock::Menus}},
        {QStringLiteral("Command1"), {QStringLiteral("添加、迁入户口"), Lock::Menus}},
        {QStringLiteral("chuhome"), {QStringLiteral("迁出户口"), Lock::Menus}},
        {QStringLiteral("rupeople"), {QStringLiteral("添加或迁入人口"), Lock::Menus}},
        {QStringLiteral("Command2"), {QStringLiteral("添加、迁入人口"), Lock::Menus}},
        {QStringLiteral("chupeople"), {QStringLiteral("迁出人口"), Lock::Menus}},
        {QStringLiteral("homezx"), {QStringLiteral("户口注销"), Lock::Menus}},
        {QStringLiteral("peoplezx"), {QStringLiteral("人口注销"), Lock::Menus}},
        {QStringLiteral("card"), {QStringLiteral("打印户口卡"), Lock::Menus}},
        {QStringLiteral("chuhao"), {QStringLiteral("查询户号"), Lock::Menus}},
        {QStringLiteral("hxinxi"), {QStringLiteral("查询修改户信息"), Lock::Menus}},
        {QStringLiteral("rxinxi"), {QStringLiteral("查询修改人信息"), Lock::Menus}},
        {QStringLiteral("czhuzhi"), {QStringLiteral("查询住址"), Lock::Menus}},
        {QStringLiteral("Command3"), {QStringLiteral("查询住址"), Lock::Menus}},
        {QStringLiteral("allh"), {QStringLiteral("户口列表"), Lock::Menus}},
        {QStringLiteral("allp"), {QStringLiteral("人口列表"), Lock::Menus}},
        {QStringLiteral("qianchuh"), {QStringLiteral("迁出户列表"), Lock::Menus}},
        {QStringLiteral("qianchur"), {QStringLiteral("迁出人列表"), Lock::Menus}},
        {QStringLiteral("hbaobiao"), {QStringLiteral("户口报表"), Lock::None}},
        {QStringLiteral("pbaobiao"), {QStringLiteral("人口报表"), Lock::None}},
        {QStringLiteral("userlist"), {QStringLiteral("用户列表"), Lock::Menus}},
        {QStringLiteral("adduser"), {QStringLiteral("添加用户"), Lock::Menus}},
        {QStringLiteral("mfy"), {QStringLiteral("修改密码"), Lock::Menus}},
        {QStringLiteral("del"), {QStringLiteral("删除用户"), Lock::Menus}},
        {QStringLiteral("backupdb"), {QStringLiteral("备份数据库"), Lock::Menus}},
        {QStringLiteral("Command4"), {QStringLiteral("备份数据库"), Lock::Menus}},
        {QStringLiteral("qinguser"), {QStringLiteral("清空数据库中的用户数据"), Lock::MenusExitAndWindow}},
        {QStringLiteral("qinghu"), {QStringLiteral("清空数据库中的户籍数据"), Lock::MenusExitAndWindow}},
        {QStringLiteral("qingall"), {QStringLiteral("清空数据库中的全部数据"), Lock::MenusExitAndWindow}},
    };
    return rules;
}

struct ToolbarButton {
    QString name;
    QString toolTip;
};

const QList<ToolbarButton>& toolbarButtons() {
    static const QList<ToolbarButton> buttons = {
        {QStringLiteral("Command1"), QStringLiteral("添加或迁入户口")},
        {QStringLiteral("Command2"), QStringLiteral("添加或迁入人口")},
        {QStringLiteral("Command3"), QStringLiteral("查询住址")},
        {QStringLiteral("Command4"), QStringLiteral("备份数据库")},
        {QStringLiteral("Command5"), QStringLiteral("退出系统")},
    };
    return buttons;
}

// The menu tree: captions with their access keys; "-" is a separator line.
const std::vector<TopMenu>& menuTree() {
    static const std::vector<TopMenu> tree = {
        {QStringLiteral("guanli"),
         QStringLiteral("户籍管理(&M)"),
         QStringLiteral("对户籍进行管理"),
         {{QStringLiteral("ruhome"), QStringLiteral("添加或迁入户口 [&H]"), {}},
          {QStringLiteral("chuhome"), QStringLiteral("迁出户口 [&M]"), {}},
          {QStringLiteral("t1"), QStringLiteral("-"), {}},
          {QStringLiteral("rupeople"), QStringLiteral("添加或迁入人口 [&A]"), {}},
          {QStringLiteral("chupeople"), QStringLiteral("迁出人口 [&V]"), {}},
          {QStringLiteral("t2"), QStringLiteral("-"), {}},
          {QStringLiteral("homezx"), QStringLiteral("户口注销 [&O]"), {}},
          {QStringLiteral("peoplezx"), QStringLiteral("人口注销 [&D]"), {}},
          {QStringLiteral("t3"), QStringLiteral("-"), {}},
          {QStringLiteral("card"), QStringLiteral("打印户口卡 [&P]"), {}},
          {QStringLiteral("t4"), QStringLiteral("-"), {}},
          {QStringLiteral("exit"), QStringLiteral("退出 [&E]"), {}}}},
        {QStringLiteral("chaxun"),
         QStringLiteral("查询修改(&S)"),
         QStringLiteral("查询修改信息"),
         {{QStringLiteral("chuhao"), QStringLiteral("查询户号 [&N]"), {}},
          {QStringLiteral("ct1"), QStringLiteral("-"), {}},
          {QStringLiteral("hxinxi"), QStringLiteral("查询修改户信息 [&H]"), {}},
          {QStringLiteral("rxinxi"), QStringLiteral("查询修改人信息 [&P]"), {}},
          {QStringLiteral("ct2"), QStringLiteral("-"), {}},
          {QStringLiteral("czhuzhi"), QStringLiteral("查询住址 [&A]"), {}},
          {QStringLiteral("t10"), QStringLiteral("-"), {}},
          {QStringLiteral("chalist"),
           QStringLiteral("列表查询 [&L]"),
           {{QStringLiteral("allh"), QStringLiteral("全部户口列表 [&U]"), {}},
            {QStringLiteral("allp"), QStringLiteral("全部人口列表 [&K]"), {}},
            {QStringLiteral("qianchuh"), QStringLiteral("已迁出户列表 [&T]"), {}},
            {QStringLiteral("qianchur"), QStringLiteral("已迁出人列表 [&Y]"), {}}}}}},
        {QStringLiteral("tongji"),
         QStringLiteral("报表统计(&C)"),
         QStringLiteral("报表与统计"),
         {{QStringLiteral("hbaobiao"), QStringLiteral("户口报表 [&H]"), {}},
          {QStringLiteral("pbaobiao"), QStringLiteral("人口报表 [&P]"), {}}}},
        {QStringLiteral("xitong"),
         QStringLiteral("系统管理(&A)"),
         QStringLiteral("对系统进行管理"),
         {{QStringLiteral("userlist"), QStringLiteral("用户列表 [&L]"), {}},
          {QStringLiteral("t11"), QStringLiteral("-"), {}},
          {QStringLiteral("adduser"), QStringLiteral("添加用户 [&A]"), {}},
          {QStringLiteral("mfy"), QStringLiteral("修改密码 [&M]"), {}},
          {QStringLiteral("del"), QStringLiteral("删除用户 [&D]"), {}}}},
        {QStringLiteral("bdb"),
         QStringLiteral("数据库管理(&D)"),
         QStringLiteral("数据库管理"),
         {{QStringLiteral("backupdb"), QStringLiteral("备份数据库 [&B]"), {}},
          {QStringLiteral("qingdb"),
           QStringLiteral("清空数据库 [&F]"),
           {{QStringLiteral("qinguser"), QStringLiteral("清空用户数据 [&U]"), {}},
            {QStringLiteral("qinghu"), QStringLiteral("清空户籍数据 [&H]"), {}},
            {QStringLiteral("qingall"), QStringLiteral("清空全部数据 [&A]"), {}}}}}},
    };
    return tree;
}

}  // namespace

mainfrm* theMainWindow() {
    return currentMainWindow();
}

mainfrm::mainfrm(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::mainfrm>()) {
    ui_->setupUi(this);
    setCentralWidget(ui_->MDIArea);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    currentMainWindow() = this;
    setMainMenus(this);
}

mainfrm::~mainfrm() {
    if (exitQuestion_) {
        delete exitQuestion_.data();
    }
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

void mainfrm::addEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        if (entry.caption == QLatin1String("-")) {
            menu->addSeparator()->setObjectName(entry.name);
        } else if (!entry.submenu.empty()) {
            QMenu* submenu = menu->addMenu(entry.caption);
            submenu->setObjectName(entry.name);
            submenu->menuAction()->setObjectName(entry.name);
            addEntries(submenu, entry.submenu);
        } else {
            QAction* action = menu->addAction(entry.caption);
            action->setObjectName(entry.name);
            const QString name = entry.name;
            connect(action, &QAction::triggered, this, [this, name] { chooseEntry(name); });
        }
    }
}

void mainfrm::buildMenus() {
    for (const TopMenu& top : menuTree()) {
        addEntries(addTopMenu(top.name, top.caption, top.statusText), top.entries);
    }
    // Only "admin" may use these; the login grants them.
    findChild<QMenu*>(QStringLiteral("xitong"))->setEnabled(false);
    findChild<QMenu*>(QStringLiteral("bdb"))->setEnabled(false);
}

void mainfrm::buildToolbar() {
    int number = 1;
    for (const ToolbarButton& button : toolbarButtons()) {
        QAction* action = ui_->Toolbar->addAction(pictures::toolbarIcon(number++), QString());
        action->setObjectName(button.name);
        action->setToolTip(button.toolTip);
        ui_->Toolbar->widgetForAction(action)->setObjectName(button.name);
        const QString name = button.name;
        connect(action, &QAction::triggered, this, [this, name] { chooseEntry(name); });
        commands_.insert(name, action);
    }
    commands_.value(QStringLiteral("Command4"))->setEnabled(false);
    auto* spacer = new QWidget(ui_->Toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui_->Toolbar->addWidget(spacer);
    auto* decoration = new QLabel(ui_->Toolbar);
    decoration->setObjectName(QStringLiteral("Picture1"));
    decoration->setPixmap(pictures::toolbarDecoration());
    ui_->Toolbar->addWidget(decoration);
}

void mainfrm::buildStatusBar() {
    statusPanel_ = new QLabel(kReady, ui_->StatusBar);
    statusPanel_->setObjectName(QStringLiteral("Panel1"));
    datePanel_ = new QLabel(ui_->StatusBar);
    datePanel_->setObjectName(QStringLiteral("Panel2"));
    ui_->StatusBar->addWidget(statusPanel_, 1);
    ui_->StatusBar->addPermanentWidget(datePanel_);
    refreshDate();
    // The date panel keeps itself current across midnight.
    dateTimer_ = new QTimer(this);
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

void mainfrm::LockMainMenus() {
    // The menu itself, not only its title action: a menu re-enabled with its window re-enables its title.
    for (QMenu* menu : topMenus_) {
        menu->setEnabled(false);
    }
    for (const QString& name : {QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3"),
                                QStringLiteral("Command4")}) {
        commands_.value(name)->setEnabled(false);
    }
}

void mainfrm::ReenableMainMenus() {
    const bool administrator = session().isAdministrator();
    for (QMenu* menu : topMenus_) {
        const bool adminMenu =
            menu->objectName() == QLatin1String("xitong") || menu->objectName() == QLatin1String("bdb");
        menu->setEnabled(!adminMenu || administrator);
    }
    for (const QString& name : {QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3")}) {
        commands_.value(name)->setEnabled(true);
    }
    commands_.value(QStringLiteral("Command4"))->setEnabled(administrator);
}

void mainfrm::RestoreMainMenus() {
    ReenableMainMenus();
    SetStatusText(kReady);
}

void mainfrm::setExitButtonEnabled(bool enabled) {
    commands_.value(QStringLiteral("Command5"))->setEnabled(enabled);
}

void mainfrm::setMainWindowEnabled(bool enabled) {
    setEnabled(enabled);
    if (enabled) {
        raise();
        activateWindow();
    }
}

void mainfrm::chooseEntry(const QString& name) {
    if (name == QLatin1String("exit") || name == QLatin1String("Command5")) {
        askToExit();
        return;
    }
    const ScreenOpener* opener = findOpener(name);
    const auto rule = entryRules().constFind(name);
    if (opener == nullptr || rule == entryRules().constEnd()) {
        return;
    }
    (*opener)();
    if (rule->lock != Lock::None) {
        LockMainMenus();
    }
    if (rule->lock == Lock::MenusExitAndWindow) {
        setExitButtonEnabled(false);
        setMainWindowEnabled(false);
    }
    SetStatusText(rule->statusText);
}

void mainfrm::askToExit() {
    if (exitQuestion_) {
        return;
    }
    exitQuestion_ = new exit1();
    connect(exitQuestion_, &exit1::confirmed, this, &mainfrm::confirmExit);
    connect(exitQuestion_, &exit1::cancelled, this, &mainfrm::cancelExit);
    showDialog(exitQuestion_);
    Beep();
    setMainWindowEnabled(false);
    SetStatusText(QStringLiteral("·退出系统"));
}

void mainfrm::confirmExit() {
    seams().quit();
}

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
