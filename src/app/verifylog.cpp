#include "app/verifylog.h"

#include "store/backend.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/oplog.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"

namespace huji {

int verifyLog(const QStringList& arguments, QTextStream& out) {
    try {
        // A file named on the command line, or the program's register (the file, or the server's).
        const store::Backend& backend = arguments.isEmpty() ? store::registerBackend() : store::sqliteBackend();
        const QString location = arguments.isEmpty() ? store::registerLocation() : arguments.first();
        store::verifyRegister(backend, location);
        // Read-only: checking the trail must leave it as it is.
        store::Connection db(backend, location, true);
        const store::oplog::Verdict verdict = store::oplog::verify(db);
        out << verdict.message << Qt::endl;
        return verdict.outcome == store::oplog::Verdict::Outcome::Intact ? 0 : 1;
    } catch (const store::StoreError& error) {
        out << error.message() << Qt::endl;
        return 2;
    }
}

}  // namespace huji
