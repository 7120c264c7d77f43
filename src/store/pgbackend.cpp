#include "store/pgbackend.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "store/connection.h"
#include "store/errors.h"
#include "store/pgtlsreasons.h"

namespace huji::store {

namespace {

constexpr int kConnectTimeoutSeconds = 5;
// The advisory lock that orders the operator log's writers; any number no other program of the
// database uses.
constexpr qint64 kChainLock = 0x68756a69;  // "huji"

// The driver's text stands in when the server sent none. Line breaks become spaces, as the text is
// placed inside a sentence for the operator.
QString serverText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) {
        text = error.driverText().trimmed();
    }
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Residents' data cross the office's network only encrypted, to a server whose certificate names it
// and is signed by the office's CA: anything but a Unix socket on this machine needs verify-full.
// The host and mode are libpq's, settings first, then its environment variables and defaults.
void requireVerifiedEncryption(const ServerLocation& server) {
    QString hosts = server.hosts.join(QLatin1Char(','));
    if (hosts.isEmpty()) {
        hosts = qEnvironmentVariable("PGHOST");
    }
    bool onlySockets = true;
    for (const QString& host : hosts.split(QLatin1Char(','))) {
        // No host at all is libpq's own socket directory.
        onlySockets =
            onlySockets && (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')));
    }
    QString mode = server.sslmode;
    if (mode.isEmpty()) {
        mode = qEnvironmentVariable("PGSSLMODE");
    }
    if (onlySockets || mode == QLatin1String("verify-full")) {
        return;
    }
    throw StoreError(QStringLiteral("户籍数据库服务器 %1 不是本机的 Unix 套接字，程序只使用加密并验证服务器证书的连接"
                                    "（当前 sslmode=%2）。请在 huji.ini 的 [register] 中写 sslmode=verify-full，"
                                    "并用 sslrootcert= 写明办公室 CA 证书文件的路径")
                         .arg(hosts, mode.isEmpty() ? QStringLiteral("prefer") : mode));
}

// A database name cannot be bound as a parameter and goes into the statement between double
// quotes, hence the narrow alphabet. "huji_2" passes, "Huji" and "my-db" are refused.
void requireDatabaseName(const QString& dbname) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
    if (!plain.match(dbname).hasMatch()) {
        throw StoreError(QStringLiteral("数据库名 %1 只能由小写字母、数字和下划线组成").arg(dbname));
    }
}

void runOnMaintenance(const RegisterLocation& location, const QString& statement) {
    static const PgBackend backend;
    Connection db(backend, PgBackend::maintenanceLocation(location));
    db.run(statement);
}

}  // namespace

RegisterLocation PgBackend::maintenanceLocation(const RegisterLocation& location) {
    return withDatabase(location, QStringLiteral("postgres"));
}

RegisterLocation PgBackend::withDatabase(const RegisterLocation& location, const QString& dbname) {
    ServerLocation server = location.server;
    server.database = dbname;
    return RegisterLocation(server);
}

void PgBackend::createDatabase(const RegisterLocation& location, const QString& dbname) {
    requireDatabaseName(dbname);
    runOnMaintenance(location, QStringLiteral("CREATE DATABASE \"%1\"").arg(dbname));
}

void PgBackend::dropDatabase(const RegisterLocation& location, const QString& dbname) {
    requireDatabaseName(dbname);
    runOnMaintenance(location, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(dbname));
}

PgConnectSettings PgBackend::connectSettingsOf(const ServerLocation& server, bool readOnly) {
    PgConnectSettings made;
    made.hostName = server.hosts.join(QLatin1Char(','));
    // One port for every host goes to Qt, which takes a single number; libpq takes a list of one
    // port per host.
    if (server.ports.size() == 1) {
        made.port = server.ports.first().toInt();
    }
    made.databaseName = server.database;
    made.userName = server.user;
    // No password here: libpq takes it from PGPASSWORD or ~/.pgpass.
    QStringList serverOptions = {QStringLiteral("-c statement_timeout=%1").arg(server.statementTimeoutMs)};
    if (readOnly) {
        serverOptions << QStringLiteral("-c default_transaction_read_only=on");
    }
    QStringList options = {QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds),
                           QStringLiteral("application_name=huji")};
    // Several servers are a primary and its standbys: a workstation writes only to the primary,
    // whichever it is since the last fail-over.
    if (server.hosts.size() > 1) {
        options << QStringLiteral("target_session_attrs=read-write");
    }
    if (server.ports.size() > 1) {
        options << QStringLiteral("port=") + server.ports.join(QLatin1Char(','));
    }
    if (!server.sslmode.isEmpty()) {
        options << QStringLiteral("sslmode=") + server.sslmode;
    }
    if (!server.sslrootcert.isEmpty()) {
        options << QStringLiteral("sslrootcert=") + server.sslrootcert;
    }
    options << QStringLiteral("options='%1'").arg(serverOptions.join(QLatin1Char(' ')));
    made.connectOptions = options.join(QLatin1Char(';'));
    return made;
}

QString PgBackend::driverName() const {
    return QStringLiteral("QPSQL");
}

void PgBackend::configure(QSqlDatabase& db, const RegisterLocation& location, bool readOnly) const {
    requireVerifiedEncryption(location.server);
    const PgConnectSettings made = connectSettingsOf(location.server, readOnly);
    db.setHostName(made.hostName);
    if (made.port >= 0) {
        db.setPort(made.port);
    }
    db.setDatabaseName(made.databaseName);
    db.setUserName(made.userName);
    db.setConnectOptions(made.connectOptions);
}

QStringList PgBackend::sessionStatements() const {
    // Keeps back notices, such as the one CREATE EXTENSION IF NOT EXISTS sends when citext is
    // already there.
    return {QStringLiteral("SET client_min_messages = warning")};
}

QString PgBackend::beginWriteStatement() const {
    // Read committed: the unique indexes catch what another workstation wrote since the checks.
    return QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED");
}

QString PgBackend::rowLockClause() const {
    // Read committed: a look-up that waited for the lock sees the row as the other workstation left it.
    return QStringLiteral(" FOR UPDATE");
}

QString PgBackend::beginSnapshotStatement() const {
    // All statements of the transaction read the state the first one saw. Under read committed, a
    // long read could mix rows from before and after another workstation's commit.
    return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

QString PgBackend::chainTurnStatement() const {
    // Held to the transaction's end: one workstation at a time continues the operator log's chain.
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kChainLock);
}

QString PgBackend::rowKey() const {
    return QStringLiteral("行号");
}

QString PgBackend::textColumnType() const {
    // citext compares without regard to letter case, so an identity card number ending in "x"
    // finds "X". The type exists only once registerPrelude has created the extension.
    return QStringLiteral("citext");
}

QString PgBackend::rowKeyColumn() const {
    // The server assigns the key and refuses an ordinary INSERT that names one. Rolled-back
    // inserts leave gaps, so the key gives an order and not a count.
    return QStringLiteral("行号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
}

QString PgBackend::columnNamesStatement() const {
    // From the catalogue itself: information_schema shows a role only the columns it has rights on,
    // and before the login a workstation of a prepared server has none.
    return QStringLiteral(
        "SELECT a.attname::text FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = ? "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
}

// libpq's defaults where the settings leave the host or the database open.
QString PgBackend::describe(const RegisterLocation& location) const {
    const ServerLocation& server = location.server;
    const QString host = server.hosts.isEmpty() ? qEnvironmentVariable("PGHOST", QStringLiteral("localhost"))
                                                : server.hosts.join(QLatin1Char(','));
    const QString dbname = server.database.isEmpty() ? qEnvironmentVariable("PGDATABASE") : server.database;
    return QStringLiteral("服务器 %1 上的数据库 %2").arg(host, dbname);
}

QString PgBackend::reasonOf(const QSqlError& error) const {
    const QString state = error.nativeErrorCode();
    const QString text = serverText(error);
    const auto withServer = [&](const QString& reason) {
        return text.isEmpty() ? reason : QStringLiteral("%1（服务器：%2）").arg(reason, text);
    };
    // A refused TLS connection comes as a connection error without a code: told before those.
    if (const QString tls = tlsReasonOf(text); !tls.isEmpty()) {
        return withServer(tls);
    }
    if (state == QLatin1String("23505")) {
        return withServer(QStringLiteral("另一工作站已写入相同的记录"));
    }
    if (state == QLatin1String("40001") || state == QLatin1String("40P01")) {
        return withServer(QStringLiteral("另一工作站正在修改同一记录，请稍后再试"));
    }
    if (state == QLatin1String("57014")) {
        return withServer(QStringLiteral("数据库服务器处理超时，操作已取消"));
    }
    if (state == QLatin1String("25006")) {
        return withServer(QStringLiteral("户籍数据库是只读的，不能保存修改"));
    }
    if (state == QLatin1String("53100")) {
        return withServer(QStringLiteral("数据库服务器的磁盘已满"));
    }
    if (state == QLatin1String("42501")) {
        return withServer(QStringLiteral("没有操作户籍数据库的权限"));
    }
    if (state == QLatin1String("42P01") || state == QLatin1String("42703")) {
        return withServer(QStringLiteral("数据库中没有本系统的表或列"));
    }
    if (state.startsWith(QLatin1String("57P")) || state.startsWith(QLatin1String("08")) ||
        text.contains(QLatin1String("server closed the connection")) ||
        text.contains(QLatin1String("terminating connection")) || text.contains(QLatin1String("no connection"))) {
        return withServer(QStringLiteral("与户籍数据库服务器的连接中断了，操作没有完成"));
    }
    if (state == QLatin1String("28000") || refusedLogin(error)) {
        return withServer(QStringLiteral("数据库服务器拒绝了登录的用户名或密码"));
    }
    if (error.type() == QSqlError::ConnectionError || text.contains(QLatin1String("could not connect")) ||
        text.contains(QLatin1String("connection to server"))) {
        return withServer(QStringLiteral("无法连接户籍数据库服务器"));
    }
    return text;
}

bool PgBackend::refusedLogin(const QSqlError& error) const {
    // libpq tells a refused password only in its text (the server's code does not reach the client),
    // in the server's language.
    const QString text = serverText(error);
    return error.nativeErrorCode() == QLatin1String("28P01") ||
           text.contains(QLatin1String("password authentication failed")) ||
           text.contains(QStringLiteral("Password 认证失败")) || text.contains(QLatin1String("no password supplied"));
}

bool PgBackend::connectionLost(void* handle) const {
    return handle == nullptr || PQstatus(static_cast<PGconn*>(handle)) == CONNECTION_BAD;
}

bool PgBackend::isBusy(const QSqlError& error) const {
    // A lock another workstation holds longer than the server lets this one wait.
    return error.nativeErrorCode() == QLatin1String("55P03");
}

// Uses the same codes as reasonOf, so the two must change together. A duplicate key would meet the
// same record again if repeated unchanged, while a serialization conflict may pass the second
// time; that is why they are kept apart.
Conflict PgBackend::conflictOf(const QSqlError& error) const {
    const QString state = error.nativeErrorCode();
    if (state == QLatin1String("23505")) {
        return Conflict::DuplicateKey;
    }
    if (state == QLatin1String("40001") || state == QLatin1String("40P01")) {
        return Conflict::Serialization;
    }
    return Conflict::None;
}

}  // namespace huji::store
