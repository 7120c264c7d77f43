#include "store/transaction.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/errors.h"

namespace huji::store {

Transaction::Transaction(Connection& db) : db_(db) {
    db_.run(db_.backend().beginWriteStatement());
}

Transaction::~Transaction() {
    if (!open_) {
        return;
    }
    try {
        db_.run(QStringLiteral("ROLLBACK"));
    } catch (const StoreError&) {
        // The engine has already rolled back a transaction that failed this way; nothing is left to undo.
    }
}

void Transaction::commit() {
    db_.run(QStringLiteral("COMMIT"));
    open_ = false;
}

}  // namespace huji::store
