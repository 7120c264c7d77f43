#include "registration/install.h"

#include "shell/screens.h"

namespace huji::registration {

void install() {}

}  // namespace huji::registration
