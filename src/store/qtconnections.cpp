/*
 * Ends a registered Qt connection, and unwraps the engine's raw handle from a driver.
 */
#include "store/qtconnections.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace huji::store {

void removeConnection(const QString& name) {
    {
        // This copy must be gone before removeDatabase, which otherwise finds the connection still
        // in use.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void* driverHandleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // The variant holds the pointer itself, so its data is a pointer to that pointer.
    return handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
}

}  // namespace huji::store
