#include "admin/install.h"

#include <QPointer>

#include "admin/frmbackup.h"
#include "admin/frmsc.h"
#include "admin/frmuserlist.h"
#include "admin/frmxg.h"
#include "admin/frmzj.h"
#include "admin/ts6.h"
#include "admin/ts7.h"
#include "admin/ts8.h"
#include "shell/screens.h"

namespace huji::admin {

namespace {

// The account screens stay loaded while hidden; they go with the main window.
QPointer<frmzj> addUserScreen;
QPointer<frmxg> changePasswordScreen;
QPointer<frmsc> deleteUserScreen;

void openBackup() {
    showScreen(new frmbackup());
}

template <typename Dialog>
void openClearing() {
    showDialog(new Dialog());
}

}  // namespace

void install() {
    registerOpener(QStringLiteral("userlist"), [] { showScreen(new frmuserlist()); });
    registerOpener(QStringLiteral("adduser"), [] { openAccountScreen(addUserScreen); });
    registerOpener(QStringLiteral("mfy"), [] { openAccountScreen(changePasswordScreen); });
    registerOpener(QStringLiteral("del"), [] { openAccountScreen(deleteUserScreen); });
    registerOpener(QStringLiteral("backupdb"), openBackup);
    registerOpener(QStringLiteral("Command4"), openBackup);
    registerOpener(QStringLiteral("qinguser"), openClearing<ts6>);
    registerOpener(QStringLiteral("qinghu"), openClearing<ts7>);
    registerOpener(QStringLiteral("qingall"), openClearing<ts8>);
}

}  // namespace huji::admin
