/*
 * Supplies the texts for clearing the user data and the operation that does it; the accounts are
 * recreated, so the administrator's password hash is passed on.
 */
#include "admin/ts6.h"

#include "shell/session.h"
#include "store/operations.h"

namespace huji::admin {

ts6::ts6()
    : ClearingDialog({QStringLiteral("ts6"), QStringLiteral("清空用户数据"),
                      QStringLiteral("警告：此操作将清空全部用户数据"), QStringLiteral("用户数据已被全部清空")},
                     Accounts::Recreated) {}

void ts6::clear(store::Connection& db, const QString& adminPasswordHash) {
    store::operations::clearUsers(db, currentActor(), adminPasswordHash);
}

}  // namespace huji::admin
