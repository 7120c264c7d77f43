#include "admin/install.h"

#include "shell/screens.h"

namespace huji::admin {

void install() {}

}  // namespace huji::admin
