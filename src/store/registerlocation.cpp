#include "store/registerlocation.h"

#include <QMap>

namespace huji::store {

namespace {

const QString kDatabaseKey = QStringLiteral("dbname");
const QString kHostKey = QStringLiteral("host");
const QString kPortKey = QStringLiteral("port");
const QString kUserKey = QStringLiteral("user");
const QString kSslModeKey = QStringLiteral("sslmode");
const QString kSslRootCertKey = QStringLiteral("sslrootcert");
const QString kTimeoutKey = QStringLiteral("statement_timeout");

}  // namespace

QStringList libpqListOf(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

QString locationText(const RegisterLocation& location) {
    if (!location.onServer()) {
        return location.sqliteFile;
    }
    const ServerLocation& server = location.server;
    const QMap<QString, QString> parts = {{kDatabaseKey, server.database},
                                          {kHostKey, server.hosts.join(QLatin1Char(','))},
                                          {kPortKey, server.ports.join(QLatin1Char(','))},
                                          {kUserKey, server.user},
                                          {kSslModeKey, server.sslmode},
                                          {kSslRootCertKey, server.sslrootcert},
                                          {kTimeoutKey, QString::number(server.statementTimeoutMs)}};
    QStringList pairs;
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        if (!part.value().isEmpty()) {
            pairs << part.key() + QLatin1Char('=') + part.value();
        }
    }
    return pairs.join(QLatin1Char(';'));
}

ServerLocation serverLocationOfText(const QString& text) {
    QMap<QString, QString> parts;
    for (const QString& pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0) {
            parts.insert(pair.left(equals), pair.mid(equals + 1));
        }
    }
    ServerLocation server;
    server.hosts = libpqListOf(parts.value(kHostKey));
    server.ports = libpqListOf(parts.value(kPortKey));
    server.database = parts.value(kDatabaseKey);
    server.user = parts.value(kUserKey);
    server.sslmode = parts.value(kSslModeKey);
    server.sslrootcert = parts.value(kSslRootCertKey);
    bool number = false;
    const int timeout = parts.value(kTimeoutKey).toInt(&number);
    if (number) {
        server.statementTimeoutMs = timeout;
    }
    return server;
}

}  // namespace huji::store
