/*
 * Supplies the texts and the operation for clearing the register; the hash parameter stays unnamed
 * because the accounts are kept and need none.
 */
#include "admin/ts7.h"

#include "shell/session.h"
#include "store/operations.h"

namespace huji::admin {

ts7::ts7()
    : ClearingDialog({QStringLiteral("ts7"), QStringLiteral("清空户籍数据"),
                      QStringLiteral("警告：此操作将清空全部户籍数据"), QStringLiteral("户籍数据已被全部清空")},
                     Accounts::Kept) {}

void ts7::clear(store::Connection& db, const QString&) {
    store::operations::clearRegister(db, currentActor());
}

}  // namespace huji::admin
