#pragma once

#include <QStringList>

#include "app/commandline.h"

namespace huji::app {

// huji --prepare-server [role]: run once by the database server's administrator (as the role named, or
// libpq's default one) on the register's database. --prepare-server --sql prints the statements.
int prepareServerCommand(const QStringList& rest, Terminal& terminal);

}  // namespace huji::app
