#include "store/connection.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>
#include <optional>

#include "store/backend.h"
#include "store/errors.h"
#include "store/keptconnections.h"
#include "store/qtconnections.h"
#include "store/serverlogin.h"

namespace huji::store {

namespace {

// Copies of a query share its one result, prepared once on the server: what a statement kept for
// later handlers while this one reads it needs. Qt discourages the copy for the confusion sharing
// brings elsewhere.
QSqlQuery sharing(const QSqlQuery& query) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QSqlQuery(query);
    QT_WARNING_POP
}

}  // namespace

struct Connection::Statements {
    kept::Prepared available;
    std::vector<std::pair<QString, QSqlQuery>> lent;

    // What this handler ran goes back beside the rest, done with, for the next handler.
    kept::Prepared handBack() {
        for (auto& [statement, query] : lent) {
            query.finish();
            if (!available.contains(statement)) {
                available.emplace(statement, std::move(query));
            }
        }
        lent.clear();
        return std::move(available);
    }
};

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

// On a server, the role the connection logs in as: the one asked for, else this process's login.
void logInAs(QSqlDatabase& db, const ServerLogin* as) {
    const std::optional<ServerLogin> login = as != nullptr ? std::optional<ServerLogin>(*as) : serverLogin();
    if (login) {
        db.setUserName(login->role);
        db.setPassword(login->password);
    }
}

}  // namespace

Connection::Connection(const Backend& backend, const RegisterLocation& location, bool readOnly)
    : Connection(backend, location, readOnly, nullptr) {}

Connection::Connection(const Backend& backend, const RegisterLocation& location, bool readOnly, const ServerLogin& as)
    : Connection(backend, location, readOnly, &as) {}

Connection::Connection(const Backend& backend, const RegisterLocation& location, bool readOnly, const ServerLogin* as)
    : backend_(&backend), name_(uniqueConnectionName()), location_(location) {
    // A password being tried is always a login of its own.
    std::optional<kept::Key> key;
    if (backend.isServer() && as == nullptr) {
        key = kept::Key{location, readOnly, serverLogin()};
    }
    if (key) {
        if (std::optional<kept::Taken> kept = kept::take(*key)) {
            name_ = kept->name;
            keptKey_ = key;
            statements_ = std::make_unique<Statements>();
            statements_->available = std::move(kept->prepared);
            return;
        }
    }
    std::exception_ptr failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend.driverName(), name_);
        try {
            backend.configure(db, location, readOnly);
            if (backend.isServer()) {
                logInAs(db, as);
            }
            if (!db.open()) {
                const StoreError failed = failureOf(backend, QStringLiteral("无法打开户籍数据库"), db.lastError());
                if (backend.refusedLogin(db.lastError())) {
                    throw LoginRefusedError(failed.message());
                }
                if (backend.isServer()) {
                    throw UnreachableError(failed.message());
                }
                throw failed;
            }
            backend.restrictSchemaCode(db);
        } catch (const StoreError&) {
            // Kept as thrown: a server away is told apart from a register that cannot be opened.
            failure = std::current_exception();
        }
    }
    if (failure) {
        close();
        std::rethrow_exception(failure);
    }
    try {
        for (const QString& statement : backend.sessionStatements()) {
            run(statement);
        }
    } catch (...) {
        close();
        throw;
    }
    // Only a connection set up whole is kept for the next handler.
    keptKey_ = key;
    if (keptKey_) {
        statements_ = std::make_unique<Statements>();
    }
}

Connection::Connection(Connection&& other) noexcept
    : backend_(other.backend_),
      name_(std::move(other.name_)),
      keptKey_(std::move(other.keptKey_)),
      location_(std::move(other.location_)),
      failed_(std::move(other.failed_)),
      answers_(std::move(other.answers_)),
      statements_(std::move(other.statements_)) {
    other.name_.clear();
    other.keptKey_.reset();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        backend_ = other.backend_;
        name_ = std::move(other.name_);
        keptKey_ = std::move(other.keptKey_);
        location_ = std::move(other.location_);
        failed_ = std::move(other.failed_);
        answers_ = std::move(other.answers_);
        statements_ = std::move(other.statements_);
        other.name_.clear();
        other.keptKey_.reset();
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    failed_.reset();
    if (name_.isEmpty()) {
        return;
    }
    if (keptKey_) {
        kept::giveBack(*keptKey_, name_, statements_ ? statements_->handBack() : kept::Prepared{});
        statements_.reset();
        name_.clear();
        return;
    }
    statements_.reset();
    removeConnection(name_);
    name_.clear();
}

void* Connection::driverHandle() const {
    return driverHandleOf(database());
}

bool Connection::lost() const {
    return backend_->connectionLost(driverHandle());
}

bool Connection::answerOnce(const QString& question, const std::function<bool()>& ask) {
    const auto known = answers_.constFind(question);
    if (known != answers_.constEnd()) {
        return *known;
    }
    const bool answer = ask();
    answers_.insert(question, answer);
    return answer;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

QSqlQuery Connection::run(const QString& statement, const QVariantList& values) {
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const QString what = backend_->isReadStatement(statement) ? QStringLiteral("读取户籍数据库失败")
                                                              : QStringLiteral("写入户籍数据库失败");
    // A statement without values runs as it is: some engines cannot prepare transaction control
    // or table definitions.
    if (values.isEmpty()) {
        if (!query.exec(statement)) {
            fail(what, query);
        }
        failed_.reset();
        return query;
    }
    query = prepared(statement, what);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        refuseIllFormedText(value);
        // A value that was not given is stored as the empty text, never as a missing value.
        if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
            query.bindValue(i, QStringLiteral(""));
        } else {
            query.bindValue(i, value);
        }
    }
    if (!query.exec()) {
        fail(what, query);
    }
    failed_.reset();
    return query;
}

// A kept connection hands out the statement it prepared for an earlier handler, unless this handler
// holds it already; anything else is prepared now.
QSqlQuery Connection::prepared(const QString& statement, const QString& what) {
    if (statements_) {
        const auto found = statements_->available.constFind(statement);
        if (found != statements_->available.constEnd()) {
            QSqlQuery query = sharing(*found);
            statements_->available.erase(found);
            statements_->lent.emplace_back(statement, sharing(query));
            return query;
        }
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(statement)) {
        fail(what, query);
    }
    if (statements_) {
        statements_->lent.emplace_back(statement, sharing(query));
    }
    return query;
}

void Connection::change(const QString& statement, const QVariantList& values) {
    if (run(statement, values).numRowsAffected() <= 0) {
        throw StoreError(
            QStringLiteral("写入户籍数据库失败：没有找到要改动的记录（它可能已被改动或删除），什么也没有改动"));
    }
}

void Connection::fail(const QString& what, QSqlQuery& query) {
    const QSqlError error = query.lastError();
    // A server frees a failed statement only once its transaction has ended: kept until then.
    failed_ = std::make_shared<QSqlQuery>(std::move(query));
    const StoreError failed = failureOf(*backend_, what, error);
    const Conflict conflict = backend_->conflictOf(error);
    if (conflict != Conflict::None) {
        throw ConflictError(failed.message(), conflict == Conflict::DuplicateKey);
    }
    throw failed;
}

bool RecordExists(QSqlQuery& lookup) {
    return lookup.next();
}

}  // namespace huji::store
