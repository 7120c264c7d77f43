#include "store/keptconnections.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QSqlDatabase>
#include <deque>
#include <utility>

#include "store/connection.h"

namespace huji::store::kept {

namespace {

// Enough for a handler that holds two at once and another kind of connection besides; the oldest
// goes first, so that connections to a register no longer used do not pile up.
constexpr std::size_t kKeptPerThread = 4;

// An idle session hears nothing from its server unasked but its end: a server that restarted or
// ended the session has written its farewell, or closed the socket, and that is seen without waiting.
bool heardFromTheServer(PGconn* connection) {
    pollfd socket{PQsocket(connection), POLLIN, 0};
    return ::poll(&socket, 1, 0) != 0;
}

bool sound(const QString& name) {
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    auto* connection = db.isOpen() ? static_cast<PGconn*>(driverHandleOf(db)) : nullptr;
    return connection != nullptr && PQstatus(connection) == CONNECTION_OK &&
           PQtransactionStatus(connection) == PQTRANS_IDLE && !heardFromTheServer(connection);
}

struct Kept {
    std::deque<std::pair<QString, QString>> connections;  // key, connection name; oldest first
    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept() {
        for (const auto& [key, name] : connections) {
            removeConnection(name);
        }
    }
};

Kept& kept() {
    thread_local Kept connections;
    return connections;
}

}  // namespace

std::optional<QString> take(const QString& key) {
    auto& connections = kept().connections;
    for (auto found = connections.begin(); found != connections.end(); ++found) {
        if (found->first != key) {
            continue;
        }
        const QString name = found->second;
        connections.erase(found);
        if (sound(name)) {
            return name;
        }
        removeConnection(name);
        return std::nullopt;
    }
    return std::nullopt;
}

void giveBack(const QString& key, const QString& name) {
    if (!sound(name)) {
        removeConnection(name);
        return;
    }
    auto& connections = kept().connections;
    connections.emplace_back(key, name);
    while (connections.size() > kKeptPerThread) {
        removeConnection(connections.front().second);
        connections.pop_front();
    }
}

void closeAll() {
    auto& connections = kept().connections;
    for (const auto& [key, name] : connections) {
        removeConnection(name);
    }
    connections.clear();
}

}  // namespace huji::store::kept
