/*
 * Reads the stamp of the register in use through its backend; a StoreError from either step
 * becomes an empty result, which the number-only form passes on.
 */
#include "store/changestamp.h"

#include "store/backend.h"
#include "store/errors.h"
#include "store/theregister.h"

namespace huji::store {

std::optional<RegisterStamp> registerStamp() {
    try {
        const RegisterInUse in = registerInUse();
        return in.backend->changeStamp(in.location);
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

std::optional<quint64> registerChangeStamp() {
    const std::optional<RegisterStamp> stamp = registerStamp();
    if (!stamp) {
        return std::nullopt;
    }
    return stamp->changes;
}

}  // namespace huji::store
