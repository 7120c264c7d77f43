#pragma once

#include <QString>

namespace huji::store {

// Salted Argon2id hash in libsodium's self-describing text form. Throws StoreError.
QString hashPassword(const QString& password);
// Exact check of the password against such a hash; false for anything that is not a hash.
bool verifyPassword(const QString& hash, const QString& password);
// That many random bytes as text fit for a password (base64url). Throws StoreError.
QString randomSecret(int bytes);
// A hash made like every stored one, of a secret drawn once per process and never kept: checking a
// password against it costs what checking a real account does, and it matches no password typed.
// Throws StoreError.
const QString& hashOfNoAccount();

// A short digest (BLAKE2b, 8 bytes as hex) of a name typed at the login, blind to letter case and
// surrounding blanks: the same name typed again gives the same digest, and a password typed into the
// name box cannot be read back from it.
QString typedNameDigest(const QString& name);

}  // namespace huji::store
