#pragma once

#include <QString>
#include <optional>

namespace huji::store {

// The Argon2id hash of InitialAdminPassword, kept in data/huji.ini; absent before installation.
std::optional<QString> initialAdminPasswordHash();
// Throws StoreError when the setting cannot be written.
void setInitialAdminPasswordHash(const QString& hash);

// Whether a person's identity card number is checked against the national standard before it is
// saved: data/huji.ini, [IdNumberCheck] enabled=false turns the warning off. On unless set.
bool idNumberCheckEnabled();

}  // namespace huji::store
