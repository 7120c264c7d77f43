#include "store/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace huji::store {

namespace {
QString& overriddenDirectory() {
    static QString directory;
    return directory;
}
}  // namespace

QString programDirectory() {
    if (!overriddenDirectory().isEmpty()) {
        return overriddenDirectory();
    }
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString& directory) {
    overriddenDirectory() = QDir::cleanPath(directory);
}

QString dataDirectory() {
    return programDirectory() + QStringLiteral("/data");
}

QString registerPath() {
    return dataDirectory() + QStringLiteral("/db.mdb");
}

QString settingsPath() {
    return dataDirectory() + QStringLiteral("/huji.ini");
}

}  // namespace huji::store
