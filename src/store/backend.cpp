#include "store/backend.h"

#include "store/sqlitebackend.h"

namespace huji::store {

bool Backend::isReadStatement(const QString& statement) const {
    return statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

void Backend::restrictSchemaCode(QSqlDatabase& /*db*/) const {}

const Backend& registerBackend() {
    static const SqliteBackend sqlite;
    return sqlite;
}

}  // namespace huji::store
