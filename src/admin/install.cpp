/*
 * Registers the administration entries of the menu, each with its section, texts and an opener
 * that runs when the entry is chosen. No screen is built during registration. The list, log,
 * backup and restore screens are made anew at each opening, the account screens are reached
 * through pointers kept here, and the clearing dialogs share one template that differs only in the
 * dialog type.
 */
#include "admin/install.h"

#include <QPointer>

#include "admin/frmbackup.h"
#include "admin/frmhuanyuan.h"
#include "admin/frmrizhi.h"
#include "admin/frmsc.h"
#include "admin/frmuserlist.h"
#include "admin/frmxg.h"
#include "admin/frmzj.h"
#include "admin/ts6.h"
#include "admin/ts7.h"
#include "admin/ts8.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::admin {

namespace {

// The account screens stay loaded while hidden; they go with the main window.
QPointer<frmzj> addUserScreen;
// A QPointer turns null by itself when its screen is destroyed, so a later opening never meets a
// dangling pointer.
QPointer<frmxg> changePasswordScreen;
QPointer<frmsc> deleteUserScreen;

// Clearing asks in a dialog beside the main window, which waits for the answer.
template <typename Dialog>
void registerClearing(const char* name, const QString& caption, const QString& statusText) {
    // Of the entries in this file only these set a lock; the others keep the default of the entry
    // type. Dialog must be constructible without arguments, as ts6, ts7 and ts8 are.
    registerEntry({.section = MenuSection::Clearing,
                   .name = QLatin1String(name),
                   .caption = caption,
                   .statusText = statusText,
                   .lock = Lock::MenusExitAndWindow,
                   .opener = [] { showDialog(new Dialog()); }});
}

}  // namespace

// installScreens() lets this run once per process; there is no check here against registering an
// entry twice. The letters after "&" differ within a section but may recur in another, as R does
// for the log and for restoring.
void install() {
    registerEntry({.section = MenuSection::UserList,
                   .name = QStringLiteral("userlist"),
                   .caption = QStringLiteral("用户列表 [&L]"),
                   .statusText = QStringLiteral("用户列表"),
                   .opener = [] { showScreen(new frmuserlist()); }});
    // The opener hands over the pointer, not a new screen, so a screen that is still loaded can be
    // used again. The pointer's type tells which screen is meant, and being at namespace scope it
    // needs no capture.
    registerEntry({.section = MenuSection::Accounts,
                   .name = QStringLiteral("adduser"),
                   .caption = QStringLiteral("添加用户 [&A]"),
                   .statusText = QStringLiteral("添加用户"),
                   .opener = [] { openAccountScreen(addUserScreen); }});
    registerEntry({.section = MenuSection::Accounts,
                   .name = QStringLiteral("mfy"),
                   .caption = QStringLiteral("修改密码 [&M]"),
                   .statusText = QStringLiteral("修改密码"),
                   .opener = [] { openAccountScreen(changePasswordScreen); }});
    registerEntry({.section = MenuSection::Accounts,
                   .name = QStringLiteral("del"),
                   .caption = QStringLiteral("删除用户 [&D]"),
                   .statusText = QStringLiteral("删除用户"),
                   .opener = [] { openAccountScreen(deleteUserScreen); }});
    registerEntry({.section = MenuSection::OperatorLog,
                   .name = QStringLiteral("rizhi"),
                   .caption = QStringLiteral("操作日志 [&R]"),
                   .statusText = QStringLiteral("查看操作日志"),
                   .opener = [] { showMaximisedScreen(new frmrizhi()); }});
    registerEntry({.section = MenuSection::Backup,
                   .name = QStringLiteral("backupdb"),
                   .caption = QStringLiteral("备份数据库 [&B]"),
                   .statusText = QStringLiteral("备份数据库"),
                   .opener = [] { showScreen(new frmbackup()); }});
    registerEntry({.section = MenuSection::Backup,
                   .name = QStringLiteral("huanyuan"),
                   .caption = QStringLiteral("恢复数据库 [&R]"),
                   .statusText = QStringLiteral("恢复数据库"),
                   .opener = [] { showScreen(new frmhuanyuan()); }});
    // The dialog type is named explicitly because no argument would let the compiler deduce it.
    registerClearing<ts6>("qinguser", QStringLiteral("清空用户数据 [&U]"), QStringLiteral("清空数据库中的用户数据"));
    registerClearing<ts7>("qinghu", QStringLiteral("清空户籍数据 [&H]"), QStringLiteral("清空数据库中的户籍数据"));
    registerClearing<ts8>("qingall", QStringLiteral("清空全部数据 [&A]"), QStringLiteral("清空数据库中的全部数据"));
}

}  // namespace huji::admin
