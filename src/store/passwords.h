#pragma once

#include <QString>

namespace huji::store {

// Salted Argon2id hash in libsodium's self-describing text form. Throws StoreError.
QString hashPassword(const QString& password);
// Exact check of the password against such a hash; false for anything that is not a hash.
bool verifyPassword(const QString& hash, const QString& password);

}  // namespace huji::store
