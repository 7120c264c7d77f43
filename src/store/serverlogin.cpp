#include "store/serverlogin.h"

#include <QMutex>

namespace huji::store {

namespace {
// Worker threads open connections of their own under the same login.
QMutex& guard() {
    static QMutex mutex;
    return mutex;
}
std::optional<ServerLogin>& current() {
    static std::optional<ServerLogin> login;
    return login;
}
}  // namespace

std::optional<ServerLogin> serverLogin() {
    const QMutexLocker lock(&guard());
    return current();
}

void setServerLogin(const std::optional<ServerLogin>& login) {
    const QMutexLocker lock(&guard());
    current() = login;
}

}  // namespace huji::store
