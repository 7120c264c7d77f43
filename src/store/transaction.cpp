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
    try {
        db_.run(QStringLiteral("COMMIT"));
    } catch (const StoreError& error) {
        if (!db_.lost()) {
            throw;
        }
        // The server may have written the commit (and a standby received it) before it went away:
        // neither "done" nor "not done" can be told truthfully.
        throw StoreError(QStringLiteral("保存的最后一步时与户籍数据库服务器的连接中断了，无法确定这次操作是否已经保存。"
                                        "请在服务器恢复后查询这条记录，核对后再决定是否重做（%1）")
                             .arg(error.message()));
    }
    open_ = false;
}

}  // namespace huji::store
