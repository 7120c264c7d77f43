/*
 * Supplies the texts and the operation for clearing register and accounts together; as the
 * accounts are recreated, the new administrator's password hash goes along.
 */
#include "admin/ts8.h"

#include "shell/session.h"
#include "store/operations.h"

namespace huji::admin {

ts8::ts8()
    : ClearingDialog({QStringLiteral("ts8"), QStringLiteral("清空全部数据"),
                      QStringLiteral("警告：此操作将清空数据库全部数据"), QStringLiteral("数据库已被全部清空")},
                     Accounts::Recreated) {}

void ts8::clear(store::Connection& db, const QString& adminPasswordHash) {
    store::operations::clearAll(db, currentActor(), adminPasswordHash);
}

}  // namespace huji::admin
