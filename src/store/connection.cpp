#include "store/connection.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "store/backend.h"
#include "store/errors.h"
#include "store/paths.h"

namespace huji::store {

namespace {

QString uniqueConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("huji-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Plain-Chinese description of a failed database call.
QString describeFailure(const Backend& backend, const QString& what, const QSqlError& error) {
    const QString reason = backend.reasonOf(error);
    if (reason.isEmpty()) {
        return what;
    }
    return what + QStringLiteral("：") + reason;
}

}  // namespace

Connection::Connection(const Backend& backend, const QString& location, bool readOnly)
    : backend_(&backend), name_(uniqueConnectionName()), location_(location) {
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend.driverName(), name_);
        try {
            backend.configure(db, location, readOnly);
            if (!db.open()) {
                failure = describeFailure(backend, QStringLiteral("无法打开户籍数据库"), db.lastError());
            }
        } catch (const StoreError& error) {
            failure = error.message();
        }
    }
    if (!failure.isEmpty()) {
        close();
        throw StoreError(failure);
    }
    try {
        for (const QString& statement : backend.sessionStatements()) {
            run(statement);
        }
    } catch (...) {
        close();
        throw;
    }
}

Connection::Connection(const QString& location, bool readOnly) : Connection(registerBackend(), location, readOnly) {}

Connection::Connection(Connection&& other) noexcept
    : backend_(other.backend_), name_(std::move(other.name_)), location_(std::move(other.location_)) {
    other.name_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        backend_ = other.backend_;
        name_ = std::move(other.name_);
        location_ = std::move(other.location_);
        other.name_.clear();
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    if (name_.isEmpty()) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

QSqlQuery Connection::run(const QString& statement, const QVariantList& values) {
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const QString what = backend_->isReadStatement(statement) ? QStringLiteral("读取户籍数据库失败")
                                                              : QStringLiteral("写入户籍数据库失败");
    if (!query.prepare(statement)) {
        throw StoreError(describeFailure(*backend_, what, query.lastError()));
    }
    for (const QVariant& value : values) {
        // A value that was not given is stored as the empty text, never as a missing value.
        if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
            query.addBindValue(QStringLiteral(""));
        } else {
            query.addBindValue(value);
        }
    }
    if (!query.exec()) {
        throw StoreError(describeFailure(*backend_, what, query.lastError()));
    }
    return query;
}

Connection OpenDatabase() {
    return Connection(registerPath());
}

bool RecordExists(QSqlQuery& lookup) {
    return lookup.next();
}

}  // namespace huji::store
