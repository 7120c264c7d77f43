#pragma once

#include <QString>
#include <optional>

namespace huji {

class mainfrm;

// After a successful login: records CurrentUser, creates the (still hidden) main window and grants
// or withholds the administrator menus.
mainfrm* startSession(const QString& userName);
// The splash window; when it closes the main window appears.
void showSplash();
void showMainWindow();

// Takes HUJI_INITIAL_ADMIN_PASSWORD out of the environment, so that nothing the program starts
// inherits it, and keeps it for a first start. The program does this before anything else; doing it
// again takes only what was set since.
void keepInitialAdminPasswordOutOfTheEnvironment();
// The password so kept (after keeping what the environment holds now), handed over once: empty when
// none was given or it was handed over already.
QString takeInitialAdminPassword();
// Whether a text may be admin's initial password: 1 to 20 characters.
bool usableInitialPassword(const QString& password);

// InitialAdminPassword for a first start: from HUJI_INITIAL_ADMIN_PASSWORD, or, run from a folder of
// its own, asked for twice. An installed program asks nobody: the workstation's administrator sets
// it (the operator is told how). Empty when the operator gave up, none was given to an installed
// program or the environment's value is unusable (the operator was told).
std::optional<QString> chooseInitialAdminPassword();

}  // namespace huji
