#include "app/verifylog.h"

#include "store/connection.h"
#include "store/errors.h"
#include "store/oplog.h"
#include "store/paths.h"
#include "store/schema.h"

namespace huji {

int verifyLog(const QStringList& arguments, QTextStream& out) {
    const QString path = arguments.value(0, store::registerPath());
    try {
        store::verifyRegister(path);
        // Read-only: checking the trail must leave it as it is.
        store::Connection db(path, true);
        const store::oplog::Verdict verdict = store::oplog::verify(db);
        out << verdict.message << Qt::endl;
        return verdict.outcome == store::oplog::Verdict::Outcome::Intact ? 0 : 1;
    } catch (const store::StoreError& error) {
        out << error.message() << Qt::endl;
        return 2;
    }
}

}  // namespace huji
