#pragma once

#include <QStringList>

#include "app/commandline.h"

namespace huji::app {

// huji --check-certificate SERIAL CODE: what the certificate said and whether it still holds. Exit
// code 0 when it was made out here, is not withdrawn and the register still says the same; 1 otherwise,
// with the reason; 2 when the register cannot be read or the arguments are not a serial and a code.
int checkCertificateCommand(const QStringList& rest, Terminal& terminal);

}  // namespace huji::app
