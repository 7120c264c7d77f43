#include "store/pgbackend.h"

#include <libpq-fe.h>

#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "store/connection.h"
#include "store/errors.h"
#include "store/pgprogramcode.h"
#include "store/pgtlsreasons.h"
#include "store/schema.h"

namespace huji::store {

namespace {

constexpr int kConnectTimeoutSeconds = 5;
// The advisory lock that orders the operator log's writers; any number no other program of the
// database uses.
constexpr qint64 kChainLock = 0x68756a69;  // "huji"
const QString kChangeSequence = pg::changeSequence();
const QString kTimeoutKey = QStringLiteral("statement_timeout");

// A location is "key=value" pairs joined by ";", the keys those of libpq.
using LocationParts = QMap<QString, QString>;

LocationParts partsOf(const QString& location) {
    LocationParts parts;
    for (const QString& pair : location.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0) {
            parts.insert(pair.left(equals), pair.mid(equals + 1));
        }
    }
    return parts;
}

QString locationFrom(const LocationParts& parts) {
    QStringList pairs;
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        if (!part.value().isEmpty()) {
            pairs << part.key() + QLatin1Char('=') + part.value();
        }
    }
    return pairs.join(QLatin1Char(';'));
}

// How the operator knows which register is meant; libpq's defaults where the settings leave it open.
QString describeLocation(const QString& location) {
    const LocationParts parts = partsOf(location);
    const QString host =
        parts.value(QStringLiteral("host"), qEnvironmentVariable("PGHOST", QStringLiteral("localhost")));
    const QString dbname = parts.value(QStringLiteral("dbname"), qEnvironmentVariable("PGDATABASE"));
    return QStringLiteral("服务器 %1 上的数据库 %2").arg(host, dbname);
}

QString serverText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) {
        text = error.driverText().trimmed();
    }
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QStringList tablesIn(Connection& db) {
    QSqlQuery tables =
        db.run(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                              "ORDER BY tablename"));
    QStringList names;
    while (tables.next()) {
        names << tables.value(0).toString();
    }
    return names;
}

QStringList foreignTables(const QStringList& tables) {
    QStringList known;
    for (RegisterTable table : registerTables()) {
        known << tableName(table);
    }
    QStringList foreign;
    for (const QString& table : tables) {
        if (!known.contains(table)) {
            foreign << table;
        }
    }
    return foreign;
}

// Residents' data cross the office's network only encrypted, to a server whose certificate names it
// and is signed by the office's CA: anything but a Unix socket on this machine needs verify-full.
// The host and mode are libpq's, settings first, then its environment variables and defaults.
void requireVerifiedEncryption(const LocationParts& parts) {
    QString hosts = parts.value(QStringLiteral("host"));
    if (hosts.isEmpty()) {
        hosts = qEnvironmentVariable("PGHOST");
    }
    bool onlySockets = true;
    for (const QString& host : hosts.split(QLatin1Char(','))) {
        // No host at all is libpq's own socket directory.
        onlySockets =
            onlySockets && (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')));
    }
    QString mode = parts.value(QStringLiteral("sslmode"));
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

void requireDatabaseName(const QString& dbname) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
    if (!plain.match(dbname).hasMatch()) {
        throw StoreError(QStringLiteral("数据库名 %1 只能由小写字母、数字和下划线组成").arg(dbname));
    }
}

void runOnMaintenance(const QString& location, const QString& statement) {
    static const PgBackend backend;
    Connection db(backend, PgBackend::maintenanceLocation(location));
    db.run(statement);
}

}  // namespace

QString PgBackend::locationOf(const RegisterSettings& settings) {
    return locationFrom({{QStringLiteral("host"), settings.host},
                         {QStringLiteral("port"), settings.port},
                         {QStringLiteral("dbname"), settings.dbname},
                         {QStringLiteral("user"), settings.user},
                         {QStringLiteral("sslmode"), settings.sslmode},
                         {QStringLiteral("sslrootcert"), settings.sslrootcert},
                         {kTimeoutKey, QString::number(settings.statementTimeoutMs)}});
}

QString PgBackend::maintenanceLocation(const QString& location) {
    return withDatabase(location, QStringLiteral("postgres"));
}

QString PgBackend::withDatabase(const QString& location, const QString& dbname) {
    LocationParts parts = partsOf(location);
    parts.insert(QStringLiteral("dbname"), dbname);
    return locationFrom(parts);
}

void PgBackend::createDatabase(const QString& location, const QString& dbname) {
    requireDatabaseName(dbname);
    runOnMaintenance(location, QStringLiteral("CREATE DATABASE \"%1\"").arg(dbname));
}

void PgBackend::dropDatabase(const QString& location, const QString& dbname) {
    requireDatabaseName(dbname);
    runOnMaintenance(location, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(dbname));
}

QString PgBackend::driverName() const {
    return QStringLiteral("QPSQL");
}

void PgBackend::configure(QSqlDatabase& db, const QString& location, bool readOnly) const {
    const LocationParts parts = partsOf(location);
    requireVerifiedEncryption(parts);
    db.setHostName(parts.value(QStringLiteral("host")));
    // One port for every host, or libpq's list of one port per host (Qt takes a single number).
    const QString port = parts.value(QStringLiteral("port"));
    if (!port.isEmpty() && !port.contains(QLatin1Char(','))) {
        db.setPort(port.toInt());
    }
    db.setDatabaseName(parts.value(QStringLiteral("dbname")));
    db.setUserName(parts.value(QStringLiteral("user")));
    // No password here: libpq takes it from PGPASSWORD or ~/.pgpass.
    QStringList serverOptions;
    if (parts.contains(kTimeoutKey)) {
        serverOptions << QStringLiteral("-c statement_timeout=%1").arg(parts.value(kTimeoutKey).toInt());
    }
    if (readOnly) {
        serverOptions << QStringLiteral("-c default_transaction_read_only=on");
    }
    QStringList options = {QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds),
                           QStringLiteral("application_name=huji")};
    // Several servers are a primary and its standbys: a workstation writes only to the primary,
    // whichever it is since the last fail-over.
    if (parts.value(QStringLiteral("host")).contains(QLatin1Char(','))) {
        options << QStringLiteral("target_session_attrs=read-write");
    }
    if (port.contains(QLatin1Char(','))) {
        options << QStringLiteral("port=") + port;
    }
    for (const QString& key : {QStringLiteral("sslmode"), QStringLiteral("sslrootcert")}) {
        if (parts.contains(key)) {
            options << key + QLatin1Char('=') + parts.value(key);
        }
    }
    if (!serverOptions.isEmpty()) {
        options << QStringLiteral("options='%1'").arg(serverOptions.join(QLatin1Char(' ')));
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

QStringList PgBackend::sessionStatements() const {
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
    return QStringLiteral("citext");
}

QString PgBackend::rowKeyColumn() const {
    return QStringLiteral("行号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
}

QStringList PgBackend::registerPrelude() const {
    QStringList statements = {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
                              QStringLiteral("CREATE SEQUENCE %1").arg(kChangeSequence)};
    for (const pg::ServerFunction& function : pg::programCode().functions) {
        statements << function.createStatement();
    }
    return statements;
}

QStringList PgBackend::tableSupport(const QString& table) const {
    QStringList statements;
    for (const pg::ServerTrigger& trigger : pg::programCode().triggers) {
        if (trigger.table == table) {
            statements << trigger.createStatement();
        }
    }
    return statements;
}

QString PgBackend::columnNamesStatement() const {
    // From the catalogue itself: information_schema shows a role only the columns it has rights on,
    // and before the login a workstation of a prepared server has none.
    return QStringLiteral(
        "SELECT a.attname::text FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = ? "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
}

// Triggers, like everything else that runs code, are compared by definition (foreignDefinitions).
QList<SchemaObject> PgBackend::schemaObjects(Connection& db) const {
    QSqlQuery rows = db.run(QStringLiteral(
        "SELECT c.relkind::text, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'f', 'v', 'm', 'i')"));
    // What this backend adds to tables of its own: the row key's index, and the pinyin indexes (their
    // definitions are compared in foreignDefinitions).
    QStringList own;
    for (RegisterTable table : registerTables()) {
        own << tableName(table) + QStringLiteral("_pkey");
    }
    for (const pg::ServerIndex& index : pg::programCode().indexes) {
        own << index.name;
    }
    QList<SchemaObject> objects;
    while (rows.next()) {
        const QString kind = rows.value(0).toString();
        const QString name = rows.value(1).toString();
        if (own.contains(name)) {
            continue;
        }
        const SchemaObjectKind found = kind == QLatin1String("i") ? SchemaObjectKind::Index
                                       : kind == QLatin1String("v") || kind == QLatin1String("m")
                                           ? SchemaObjectKind::View
                                           : SchemaObjectKind::Table;
        objects.append({found, name});
    }
    return objects;
}

QString PgBackend::describe(const QString& location) const {
    return describeLocation(location);
}

bool PgBackend::registerMissing(const QString& location) const {
    Connection db(*this, location, true);
    return tablesIn(db).isEmpty();
}

void PgBackend::createRegister(const QString& location, const std::function<void(Connection&)>& fill) const {
    Connection db(*this, location);
    if (!tablesIn(db).isEmpty()) {
        throw StoreError(QStringLiteral("%1 不是空的，程序没有改动它").arg(describeLocation(location)));
    }
    // The tables and their first rows are written in one transaction: all of them or none.
    fill(db);
}

void PgBackend::inspectRegister(const QString& location, const std::function<bool(Connection&)>& isRegister) const {
    Connection db(*this, location, true);
    const QStringList foreign = foreignTables(tablesIn(db));
    if (!foreign.isEmpty()) {
        throw StoreError(QStringLiteral("%1 中有不属于本系统的表（%2），不是本系统的户籍数据库，程序没有改动它")
                             .arg(describeLocation(location), foreign.join(QStringLiteral("、"))));
    }
    if (!isRegister(db)) {
        throw StoreError(QStringLiteral("%1 缺少本系统户籍数据库的表或列，不是本系统的户籍数据库，程序没有改动它")
                             .arg(describeLocation(location)));
    }
}

std::optional<RegisterStamp> PgBackend::changeStamp(const QString& location) const {
    try {
        Connection db(*this, location, true);
        QSqlQuery stamp =
            db.run(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END, "
                                  "(SELECT oid FROM pg_database WHERE datname = current_database()) FROM %1")
                       .arg(kChangeSequence));
        if (!RecordExists(stamp)) {
            return std::nullopt;
        }
        return RegisterStamp{stamp.value(0).toULongLong(), stamp.value(1).toLongLong()};
    } catch (const StoreError&) {
        return std::nullopt;
    }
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
