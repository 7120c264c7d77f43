#include "app/launch.h"

#include <QTimer>
#include <utility>

#include "admin/install.h"
#include "app/installed.h"
#include "certificates/install.h"
#include "import/install.h"
#include "moveout/install.h"
#include "output/install.h"
#include "query/install.h"
#include "registration/install.h"
#include "shell/fonts.h"
#include "shell/frmdl.h"
#include "shell/guard.h"
#include "shell/language.h"
#include "shell/menuentries.h"
#include "shell/startup.h"
#include "statistics/install.h"
#include "store/backend.h"
#include "store/connection.h"
#include "store/duplicates.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/theregister.h"

namespace huji {

namespace {

bool createFirstRegister() {
    const std::optional<QString> password = chooseInitialAdminPassword();
    if (!password) {
        return false;
    }
    return runDatabaseWork(nullptr, [&] {
        const QString hash = store::hashPassword(*password);
        store::createRegister(store::registerLocation(), hash);
        store::setInitialAdminPasswordHash(hash);
    });
}

// A register that another program holds for the moment is checked again as often as the operator
// asks. A server that cannot be reached now is no reason to stop: the operator is told, and each
// login fails with the server's reason until it is back.
bool checkRegister(bool& reachable) {
    for (;;) {
        try {
            store::verifyRegister(store::registerLocation());
            return true;
        } catch (const store::UnreachableError& error) {
            ShowMessage(nullptr, error.message(), kWarningTitle);
            reachable = false;
            return true;
        } catch (const store::StoreError& error) {
            if (!error.busy()) {
                ShowMessage(nullptr, error.message(), kWarningTitle);
                return false;
            }
            if (!AskQuestion(nullptr, error.message() + QStringLiteral("\n是否重试？"), kWarningTitle,
                             QStringLiteral("重试"), QStringLiteral("退出"))) {
                return false;
            }
        }
    }
}

// Checks the register, or makes the first one; `reachable` is false when its server is away.
bool registerReady(bool& reachable) {
    bool missing = false;
    try {
        missing = store::registerMissing();
    } catch (const store::UnreachableError& error) {
        ShowMessage(nullptr, error.message(), kWarningTitle);
        reachable = false;
        return true;
    } catch (const store::StoreError& error) {
        ShowMessage(nullptr, error.message(), kWarningTitle);
        return false;
    }
    return missing ? createFirstRegister() : checkRegister(reachable);
}

// A register made before the duplicate look-up lacks its indexes. Without them the look-up still
// answers, only slower, so a register that may only be read is used as it is.
void addMissingIndexes() {
    try {
        store::Connection db = store::OpenDatabase();
        store::duplicates::ensureIndexes(db);
    } catch (const store::StoreError&) {
    }
}

}  // namespace

void installScreens() {
    // The entries stay registered for the program's run; a second start in one process (as in the tests) keeps them.
    static bool installed = false;
    if (std::exchange(installed, true)) {
        return;
    }
    registration::install();
    query::install();
    moveout::install();
    output::install();
    admin::install();
    statistics::install();
    import::install();
    certificates::install();
}

bool launch() {
    installFonts();
    installChineseTranslations();
    app::settleOnTheWorkstation();
    bool reachable = true;
    if (!registerReady(reachable)) {
        return false;
    }
    if (reachable) {
        addMissingIndexes();
        // A register made before the log was kept gets it now. Should that fail (a read-only copy), the
        // register can still be read, and every change is refused for want of its log row.
        runDatabaseWork(nullptr, [&] { store::addOperatorLog(store::registerLocation()); });
    }
    installScreens();
    if (!menuEntriesComplete()) {
        return false;
    }
    auto* login = new frmdl();
    login->show();
    app::tellWhichRegisterOpened(login);
    if (reachable) {
        // A file made before names were kept in pinyin order gets its keys, once, while the login
        // waits for the operator: the order's check alone takes a moment not worth making them wait.
        QTimer::singleShot(0, login,
                           [] { runDatabaseWork(nullptr, [] { store::addPinyinKeys(store::registerLocation()); }); });
    }
    return true;
}

}  // namespace huji
