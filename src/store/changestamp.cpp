#include "store/changestamp.h"

#include "store/backend.h"
#include "store/paths.h"

namespace huji::store {

std::optional<RegisterStamp> registerStamp() {
    return registerBackend().changeStamp(registerPath());
}

std::optional<quint64> registerChangeStamp() {
    const std::optional<RegisterStamp> stamp = registerStamp();
    if (!stamp) {
        return std::nullopt;
    }
    return stamp->changes;
}

}  // namespace huji::store
