#include "moveout/install.h"

#include "shell/screens.h"

namespace huji::moveout {

void install() {}

}  // namespace huji::moveout
