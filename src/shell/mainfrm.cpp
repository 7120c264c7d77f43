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

QAction* mainfrm::addEntry(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, name] { chooseEntry(name); });
    return action;
}

void mainfrm::addSeparator(QMenu* menu, const QString& name) {
    menu->addSeparator()->setObjectName(name);
}

void mainfrm::buildMenus() {
    QMenu* guanli =
        addTopMenu(QStringLiteral("guanli"), QStringLiteral("户籍管理(&M)"), QStringLiteral("对户籍进行管理"));
    addEntry(guanli, QStringLiteral("ruhome"), QStringLiteral("添加或迁入户口 [&H]"));
    addEntry(guanli, QStringLiteral("chuhome"), QStringLiteral("迁出户口 [&M]"));
    addSeparator(guanli, QStringLiteral("t1"));
    addEntry(guanli, QStringLiteral("rupeople"), QStringLiteral("添加或迁入人口 [&A]"));
    addEntry(guanli, QStringLiteral("chupeople"), QStringLiteral("迁出人口 [&V]"));
    addSeparator(guanli, QStringLiteral("t2"));
    addEntry(guanli, QStringLiteral("homezx"), QStringLiteral("户口注销 [&O]"));
    addEntry(guanli, QStringLiteral("peoplezx"), QStringLiteral("人口注销 [&D]"));
    addSeparator(guanli, QStringLiteral("t3"));
    addEntry(guanli, QStringLiteral("card"), QStringLiteral("打印户口卡 [&P]"));
    addSeparator(guanli, QStringLiteral("t4"));
    addEntry(guanli, QStringLiteral("exit"), QStringLiteral("退出 [&E]"));

    QMenu* chaxun =
        addTopMenu(QStringLiteral("chaxun"), QStringLiteral("查询修改(&S)"), QStringLiteral("查询修改信息"));
    addEntry(chaxun, QStringLiteral("chuhao"), QStringLiteral("查询户号 [&N]"));
    addSeparator(chaxun, QStringLiteral("ct1"));
    addEntry(chaxun, QStringLiteral("hxinxi"), QStringLiteral("查询修改户信息 [&H]"));
    addEntry(chaxun, QStringLiteral("rxinxi"), QStringLiteral("查询修改人信息 [&P]"));
    addSeparator(chaxun, QStringLiteral("ct2"));
    addEntry(chaxun, QStringLiteral("czhuzhi"), QStringLiteral("查询住址 [&A]"));
    addSeparator(chaxun, QStringLiteral("t10"));
    QMenu* chalist = chaxun->addMenu(QStringLiteral("列表查询 [&L]"));
    chalist->setObjectName(QStringLiteral("chalist"));
    chalist->menuAction()->setObjectName(QStringLiteral("chalist"));
    addEntry(chalist, QStringLiteral("allh"), QStringLiteral("全部户口列表 [&U]"));
    addEntry(chalist, QStringLiteral("allp"), QStringLiteral("全部人口列表 [&K]"));
    addEntry(chalist, QStringLiteral("qianchuh"), QStringLiteral("已迁出户列表 [&T]"));
    addEntry(chalist, QStringLiteral("qianchur"), QStringLiteral("已迁出人列表 [&Y]"));

    QMenu* tongji = addTopMenu(QStringLiteral("tongji"), QStringLiteral("报表统计(&C)"), QStringLiteral("报表与统计"));
    addEntry(tongji, QStringLiteral("hbaobiao"), QStringLiteral("户口报表 [&H]"));
    addEntry(tongji, QStringLiteral("pbaobiao"), QStringLiteral("人口报表 [&P]"));

    QMenu* xitong =
        addTopMenu(QStringLiteral("xitong"), QStringLiteral("系统管理(&A)"), QStringLiteral("对系统进行管理"));
    addEntry(xitong, QStringLiteral("userlist"), QStringLiteral("用户列表 [&L]"));
    addSeparator(xitong, QStringLiteral("t11"));
    addEntry(xitong, QStringLiteral("adduser"), QStringLiteral("添加用户 [&A]"));
    addEntry(xitong, QStringLiteral("mfy"), QStringLiteral("修改密码 [&M]"));
    addEntry(xitong, QStringLiteral("del"), QStringLiteral("删除用户 [&D]"));

    QMenu* bdb = addTopMenu(QStringLiteral("bdb"), QStringLiteral("数据库管理(&D)"), QStringLiteral("数据库管理"));
    addEntry(bdb, QStringLiteral("backupdb"), QStringLiteral("备份数据库 [&B]"));
    QMenu* qingdb = bdb->addMenu(QStringLiteral("清空数据库 [&F]"));
    qingdb->setObjectName(QStringLiteral("qingdb"));
    qingdb->menuAction()->setObjectName(QStringLiteral("qingdb"));
    addEntry(qingdb, QStringLiteral("qinguser"), QStringLiteral("清空用户数据 [&U]"));
    addEntry(qingdb, QStringLiteral("qinghu"), QStringLiteral("清空户籍数据 [&H]"));
    addEntry(qingdb, QStringLiteral("qingall"), QStringLiteral("清空全部数据 [&A]"));

    // Only "admin" may use these; the login grants them.
    xitong->setEnabled(false);
    bdb->setEnabled(false);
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
