#pragma once

#include <QString>
#include <optional>

// A server's connections are kept open between handlers, one set per thread (Qt's connections are
// the thread's own): a new login and its session statements cost more than most handlers' work.
// A kept connection is handed out again only while it is sound: still connected and outside any
// transaction.
namespace huji::store::kept {

// The name of a sound kept connection for the key, taken out of the set; empty when there is none.
std::optional<QString> take(const QString& key);
// Keeps the connection for the key if it is sound, else closes and removes it.
void giveBack(const QString& key, const QString& name);
// Closes every kept connection of this thread (as when the program knows they must not be reused).
void closeAll();

}  // namespace huji::store::kept
