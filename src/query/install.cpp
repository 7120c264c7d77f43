#include "query/install.h"

#include "shell/screens.h"

namespace huji::query {

void install() {}

}  // namespace huji::query
