/*
 * Holds the one Session that the screens share, and names the operator, the workstation and the
 * time for each operator log row written here.
 */
#include "shell/session.h"

#include "shell/guard.h"
#include "shell/seams.h"
#include "store/connection.h"

namespace huji {

Session& session() {
    static Session current;
    return current;
}

store::oplog::Actor actorNamed(const QString& user) {
    return {user, store::oplog::thisWorkstation(), seams().now()};
}

store::oplog::Actor currentActor() {
    return actorNamed(session().CurrentUser);
}

bool logOutsideWork(QWidget* parent, const store::oplog::Entry& entry, const store::oplog::Actor& actor) {
    try {
        store::Connection db = store::OpenDatabase();
        store::oplog::record(db, actor, entry);
        return true;
    } catch (const store::StoreError& error) {
        // Both texts go into one arg call, so a "%2" inside entry.kind stays as it is.
        ShowMessage(parent, QStringLiteral("操作日志未能记下此次操作（%1）：\n%2").arg(entry.kind, error.message()),
                    kWarningTitle);
        return false;
    }
}

}  // namespace huji
