#pragma once

#include <QStringList>

#include "app/commandline.h"

namespace huji::app {

// huji --copy-register-to-server [file]: copies the register file (data/db.mdb unless another is
// named) into the empty database of the server that data/huji.ini's [register] group names, in one
// transaction, telling the progress on the terminal and checking the row counts at the end.
int copyRegisterToServerCommand(const QStringList& rest, Terminal& terminal);

}  // namespace huji::app
