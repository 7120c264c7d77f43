#include "store/connection.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "store/errors.h"
#include "store/paths.h"

namespace huji::store {

namespace {

constexpr int kBusyTimeoutMs = 5000;

QString uniqueConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("huji-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString reasonOf(const QSqlError& error) {
    const QString native = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (native == QLatin1String("8") || text.contains(QLatin1String("readonly"))) {
        return QStringLiteral("数据库文件是只读的，不能保存修改");
    }
    if (native == QLatin1String("5") || native == QLatin1String("6") || text.contains(QLatin1String("locked"))) {
        return QStringLiteral("数据库文件正被占用，请稍后再试");
    }
    if (native == QLatin1String("13") || text.contains(QLatin1String("full"))) {
        return QStringLiteral("磁盘已满");
    }
    if (native == QLatin1String("26") || native == QLatin1String("11") ||
        text.contains(QLatin1String("not a database")) || text.contains(QLatin1String("malformed"))) {
        return QStringLiteral("数据库文件已损坏或不是户籍数据库");
    }
    // The file, or the journal beside it, cannot be opened: e.g. a folder the operator may only read.
    if (native == QLatin1String("14") || native == QLatin1String("3")) {
        return QStringLiteral("无法打开数据库文件或在其文件夹中写入，请检查文件和文件夹的权限");
    }
    if (native == QLatin1String("10")) {
        return QStringLiteral("读写磁盘时出错");
    }
    return text.trimmed();
}

bool isReadStatement(const QString& statement) {
    return statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
           statement.startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
}

}  // namespace

QString describeFailure(const QString& what, const QSqlError& error) {
    const QString reason = reasonOf(error);
    if (reason.isEmpty()) {
        return what;
    }
    return what + QStringLiteral("：") + reason;
}

Connection::Connection(const QString& path, bool readOnly) : name_(uniqueConnectionName()), path_(path) {
    // Qt's SQLite driver would quietly create an empty file, so only an existing file is opened.
    if (!QFileInfo(path).isFile()) {
        name_.clear();
        throw StoreError(QStringLiteral("找不到户籍数据库文件：%1").arg(path));
    }
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
        if (readOnly) {
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        }
        db.setConnectOptions(options);
        if (!db.open()) {
            failure = describeFailure(QStringLiteral("无法打开户籍数据库"), db.lastError());
        }
    }
    if (!failure.isEmpty()) {
        close();
        throw StoreError(failure);
    }
    try {
        // Every change reaches the disk before the handler reports success.
        run(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (...) {
        close();
        throw;
    }
}

Connection::Connection(Connection&& other) noexcept : name_(std::move(other.name_)), path_(std::move(other.path_)) {
    other.name_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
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
    const QString what =
        isReadStatement(statement) ? QStringLiteral("读取户籍数据库失败") : QStringLiteral("写入户籍数据库失败");
    if (!query.prepare(statement)) {
        throw StoreError(describeFailure(what, query.lastError()));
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
        throw StoreError(describeFailure(what, query.lastError()));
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
