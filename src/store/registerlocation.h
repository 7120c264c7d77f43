#pragma once

#include <QString>
#include <QStringList>

namespace huji::store {

// A database on a PostgreSQL server as the [register] settings name it, every setting as libpq
// takes it. An empty one is left to libpq (its PG* environment variables and defaults).
struct ServerLocation {
    // Host names, addresses or socket folders; several are a primary and its standbys.
    QStringList hosts;
    // One port for every host, or one port for each host.
    QStringList ports;
    QString database;
    QString user;
    QString sslmode;
    // The office CA's certificate, against which the server's certificate is checked.
    QString sslrootcert;
    // How long one statement may run on the server before it is given up.
    int statementTimeoutMs = 30000;

    bool operator==(const ServerLocation&) const = default;
};

// Where one register lies: a SQLite file, or a database on a server.
struct RegisterLocation {
    enum class Kind { SqliteFile, Server };

    RegisterLocation() = default;
    // A register file by its path: copies, backups and files named on the command line are such.
    RegisterLocation(const QString& file) : sqliteFile(file) {}
    explicit RegisterLocation(const ServerLocation& on) : kind(Kind::Server), server(on) {}

    bool onServer() const { return kind == Kind::Server; }
    bool operator==(const RegisterLocation&) const = default;

    Kind kind = Kind::SqliteFile;
    QString sqliteFile;
    ServerLocation server;
};

// A list of libpq's (hosts, ports) from its text, the entries separated by commas; an empty text is
// no list at all.
QStringList libpqListOf(const QString& text);

}  // namespace huji::store
