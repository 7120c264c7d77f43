#pragma once

#include <QString>

class QSqlDatabase;

// A connection as Qt's registry holds it, by its name: what the connections a handler owns and those
// kept between handlers both do with one.
namespace huji::store {

// Closes the Qt connection of that name and takes it out of Qt's registry.
void removeConnection(const QString& name);
// The engine's own handle of an open Qt connection (for PostgreSQL, libpq's PGconn).
void* driverHandleOf(const QSqlDatabase& db);

}  // namespace huji::store
