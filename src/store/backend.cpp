/*
 * Fallbacks for engines that override nothing: no schema restriction, no per-table statements, no
 * conflict recognised.
 */
#include "store/backend.h"

namespace huji::store {

bool Backend::isReadStatement(const QString& statement) const {
    // Tested from the first character: a query opening with a space or WITH is not counted as a
    // read.
    return statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

void Backend::restrictSchemaCode(QSqlDatabase& /*db*/) const {}
QStringList Backend::tableSupport(const QString&) const {
    return {};
}

Conflict Backend::conflictOf(const QSqlError&) const {
    return Conflict::None;
}

}  // namespace huji::store
