#include "store/backend.h"

namespace huji::store {

bool Backend::isReadStatement(const QString& statement) const {
    return statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

void Backend::restrictSchemaCode(QSqlDatabase& /*db*/) const {}
QStringList Backend::tableSupport(const QString&) const {
    return {};
}

RegisterLocation Backend::locationOfText(const QString& text) const {
    return isServer() ? RegisterLocation(serverLocationOfText(text)) : RegisterLocation(text);
}

void Backend::configure(QSqlDatabase& db, const QString& text, bool readOnly) const {
    configure(db, locationOfText(text), readOnly);
}

QString Backend::describe(const QString& text) const {
    return describe(locationOfText(text));
}

bool Backend::registerMissing(const QString& text) const {
    return registerMissing(locationOfText(text));
}

void Backend::createRegister(const QString& text, const std::function<void(Connection&)>& fill) const {
    createRegister(locationOfText(text), fill);
}

void Backend::inspectRegister(const QString& text, const std::function<bool(Connection&)>& isRegister) const {
    inspectRegister(locationOfText(text), isRegister);
}

std::optional<RegisterStamp> Backend::changeStamp(const QString& text) const {
    return changeStamp(locationOfText(text));
}

Conflict Backend::conflictOf(const QSqlError&) const {
    return Conflict::None;
}

}  // namespace huji::store
