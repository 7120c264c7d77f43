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

// InitialAdminPassword for a first start: from HUJI_INITIAL_ADMIN_PASSWORD, or asked for twice.
// Empty when the operator gave up or the environment's value is unusable (the operator was told).
std::optional<QString> chooseInitialAdminPassword();

}  // namespace huji
