#include "shell/session.h"

namespace huji {

Session& session() {
    static Session current;
    return current;
}

}  // namespace huji
