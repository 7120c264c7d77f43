#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <optional>

#include "store/registerlocation.h"
#include "store/serverlogin.h"

// A server's connections are kept open between handlers, one set per thread (Qt's connections are
// the thread's own): a new login and its session statements cost more than most handlers' work.
// A kept connection is handed out again only while it is sound: still connected and outside any
// transaction. Its statements stay prepared on the server with it: a statement prepared anew costs
// the server two more round trips (prepare, and deallocate when done) besides its execution.
namespace huji::store::kept {

// Statements prepared on one connection, by their text.
using Prepared = QHash<QString, QSqlQuery>;

// What a kept connection was opened with, and so what it serves: the register, the mode, the login.
struct Key {
    RegisterLocation location;
    bool readOnly = false;
    std::optional<ServerLogin> login;
    bool operator==(const Key&) const = default;
};

struct Taken {
    QString name;
    Prepared prepared;
};

// A sound kept connection for the key with its prepared statements, taken out of the set; none
// when there is none.
std::optional<Taken> take(const Key& key);
// Keeps the connection for the key, with its prepared statements, if it is sound; else closes and
// removes it.
void giveBack(const Key& key, const QString& name, Prepared prepared);
// Closes every kept connection of this thread (as when the program knows they must not be reused).
void closeAll();

}  // namespace huji::store::kept
