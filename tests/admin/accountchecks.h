#pragma once

#include <QString>

#include "store/connection.h"
#include "store/users.h"

namespace huji::test {

// Whether the register would let this account log in with this password.
inline bool passwordAccepted(const QString& name, const QString& password) {
    store::Connection db = store::OpenDatabase();
    return store::users::passwordMatches(db, name, password);
}

}  // namespace huji::test
