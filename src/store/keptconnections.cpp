#include "store/keptconnections.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QSqlDatabase>
#include <deque>
#include <utility>

#include "store/qtconnections.h"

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

// A forward-only statement's rows arrive one by one: those its handler did not read are still on
// their way after the statement is done with, and the session takes no other statement until they
// are in. A statement destroyed takes them in itself; one kept prepared does not.
void takeInUnreadRows(const QString& name) {
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    auto* connection = db.isOpen() ? static_cast<PGconn*>(driverHandleOf(db)) : nullptr;
    if (connection == nullptr || PQtransactionStatus(connection) != PQTRANS_ACTIVE) {
        return;
    }
    while (PGresult* rest = PQgetResult(connection)) {
        PQclear(rest);
    }
}

bool sound(const QString& name) {
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    auto* connection = db.isOpen() ? static_cast<PGconn*>(driverHandleOf(db)) : nullptr;
    return connection != nullptr && PQstatus(connection) == CONNECTION_OK &&
           PQtransactionStatus(connection) == PQTRANS_IDLE && !heardFromTheServer(connection);
}

// More distinct statements than the store has: a bound on what a connection holds on the server.
constexpr qsizetype kPreparedPerConnection = 512;

struct KeptConnection {
    Key key;
    QString name;
    Prepared prepared;
};

// The statements go before their connection: each deallocates itself on it.
void remove(KeptConnection& connection) {
    connection.prepared.clear();
    removeConnection(connection.name);
}

struct Kept {
    std::deque<KeptConnection> connections;  // oldest first
    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept() {
        for (KeptConnection& connection : connections) {
            remove(connection);
        }
    }
};

Kept& kept() {
    thread_local Kept connections;
    return connections;
}

}  // namespace

std::optional<Taken> take(const Key& key) {
    auto& connections = kept().connections;
    for (auto found = connections.begin(); found != connections.end(); ++found) {
        if (found->key != key) {
            continue;
        }
        KeptConnection connection = std::move(*found);
        connections.erase(found);
        if (sound(connection.name)) {
            return Taken{connection.name, std::move(connection.prepared)};
        }
        remove(connection);
        return std::nullopt;
    }
    return std::nullopt;
}

void giveBack(const Key& key, const QString& name, Prepared prepared) {
    KeptConnection connection{key, name, std::move(prepared)};
    takeInUnreadRows(name);
    if (!sound(name)) {
        remove(connection);
        return;
    }
    if (connection.prepared.size() > kPreparedPerConnection) {
        connection.prepared.clear();
    }
    auto& connections = kept().connections;
    connections.push_back(std::move(connection));
    while (connections.size() > kKeptPerThread) {
        remove(connections.front());
        connections.pop_front();
    }
}

void closeAll() {
    auto& connections = kept().connections;
    for (KeptConnection& connection : connections) {
        remove(connection);
    }
    connections.clear();
}

}  // namespace huji::store::kept
