#pragma once

#include <QString>

#include "store/connection.h"

namespace huji::test {

// The server's backend, whatever the settings name.
const store::Backend& theServer();
// The register's server as the database's administrator reaches it, with no workstation's login.
store::Connection asServerAdministrator();
// The role an account logs in as on a prepared server; empty when the name has no account.
QString accountRole(const QString& name);
// The roles preparing made for a database, dropped once the database is gone (roles outlive it).
void dropRolesOf(const QString& database);

}  // namespace huji::test
