#include "store/connection.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "store/backend.h"
#include "store/errors.h"
#include "store/paths.h"

namespace huji::store {

namespace {

QString uniqueConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("huji-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A failed database call, described in plain Chinese.
StoreError failureOf(const Backend& backend, const QString& what, const QSqlError& error) {
    const QString reason = backend.reasonOf(error);
    const StoreError::Kind kind = backend.isBusy(error) ? StoreError::Kind::Busy : StoreError::Kind::Failed;
    return StoreError(reason.isEmpty() ? what : what + QStringLiteral("：") + reason, kind);
}

// Half a character (a surrogate without its partner) would be stored as something else than was
// typed, and no longer be found by what is shown: it never reaches the register.
void refuseIllFormedText(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && !value.toString().isValidUtf16()) {
        throw StoreError(QStringLiteral("输入的内容中有不完整的字符，没有保存"));
    }
}

}  // namespace

Connection::Connection(const Backend& backend, const QString& location, bool readOnly)
    : backend_(&backend), name_(uniqueConnectionName()), location_(location) {
    std::optional<StoreError> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend.driverName(), name_);
        try {
            backend.configure(db, location, readOnly);
            if (!db.open()) {
                throw failureOf(backend, QStringLiteral("无法打开户籍数据库"), db.lastError());
            }
            backend.restrictSchemaCode(db);
        } catch (const StoreError& error) {
            failure = error;
        }
    }
    if (failure) {
        close();
        throw *failure;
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
        throw failureOf(*backend_, what, query.lastError());
    }
    for (const QVariant& value : values) {
        refuseIllFormedText(value);
        // A value that was not given is stored as the empty text, never as a missing value.
        if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
            query.addBindValue(QStringLiteral(""));
        } else {
            query.addBindValue(value);
        }
    }
    if (!query.exec()) {
        throw failureOf(*backend_, what, query.lastError());
    }
    return query;
}

void Connection::change(const QString& statement, const QVariantList& values) {
    if (run(statement, values).numRowsAffected() <= 0) {
        throw StoreError(
            QStringLiteral("写入户籍数据库失败：没有找到要改动的记录（它可能已被改动或删除），什么也没有改动"));
    }
}

Connection OpenDatabase() {
    return Connection(registerPath());
}

bool RecordExists(QSqlQuery& lookup) {
    return lookup.next();
}

}  // namespace huji::store
