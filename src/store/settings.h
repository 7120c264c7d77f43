#pragma once

#include <QString>
#include <optional>

namespace huji::store {

// The Argon2id hash of InitialAdminPassword, kept in data/huji.ini; absent before installation.
std::optional<QString> initialAdminPasswordHash();
// Throws StoreError when the setting cannot be written.
void setInitialAdminPasswordHash(const QString& hash);

}  // namespace huji::store
