#include "output/install.h"

#include "shell/screens.h"

namespace huji::output {

void install() {}

}  // namespace huji::output
