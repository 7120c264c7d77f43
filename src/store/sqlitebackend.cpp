#include "store/sqlitebackend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

#include <sqlite3.h>

#include "store/collation.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/sqlitefile.h"

namespace huji::store {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Whether the journal, played into a copy of the register, leaves a sound register of this program:
// SQLite cannot tell its own journal from another file's of the same page size, so the real file
// receives it only after the copy did.
bool rollsBackIntoARegister(const SqliteBackend& backend, const QString& location, const QString& journal,
                            const std::function<bool(Connection&)>& isRegister) {
    const QTemporaryDir trial;
    const QString copy = trial.filePath(QFileInfo(location).fileName());
    if (!trial.isValid() || !QFile::copy(location, copy) || !QFile::copy(journal, sqlitefile::journalOf(copy))) {
        return false;
    }
    try {
        Connection rolledBack(backend, copy);
        QSqlQuery check = rolledBack.run(QStringLiteral("PRAGMA integrity_check"));
        return check.next() && check.value(0).toString() == QLatin1String("ok") && !check.next() &&
               isRegister(rolledBack);
    } catch (const StoreError&) {
        return false;
    }
}

// The file as it lies on the disk: read without locks and without a look at a journal beside it, so
// that nothing can be rolled into it and nothing is written.
class UntouchedSqliteFile : public SqliteBackend {
  public:
    void configure(QSqlDatabase& db, const RegisterLocation& location, bool /*readOnly*/) const override {
        SqliteBackend::configure(db, location, true);
        const QByteArray file = QUrl::fromLocalFile(QFileInfo(location.sqliteFile).absoluteFilePath()).toEncoded();
        db.setDatabaseName(QString::fromLatin1(file) + QStringLiteral("?mode=ro&immutable=1"));
        db.setConnectOptions(db.connectOptions() + QStringLiteral(";QSQLITE_OPEN_URI"));
    }
};

// Opens the file and asks isRegister. A register that is busy or refused says so; any other failure
// is reported as notRegister.
void inspectOnce(const SqliteBackend& backend, const QString& path, bool readOnly,
                 const std::function<bool(Connection&)>& isRegister, const QString& notRegister) {
    try {
        Connection opened(backend, path, readOnly);
        if (isRegister(opened)) {
            return;
        }
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Failed) {
            throw;
        }
    }
    throw StoreError(notRegister);
}

SchemaObjectKind kindNamed(const QString& type) {
    static const QList<std::pair<QString, SchemaObjectKind>> kinds = {
        {QStringLiteral("table"), SchemaObjectKind::Table},
        {QStringLiteral("index"), SchemaObjectKind::Index},
        {QStringLiteral("view"), SchemaObjectKind::View},
        {QStringLiteral("trigger"), SchemaObjectKind::Trigger},
    };
    for (const auto& [name, kind] : kinds) {
        if (name == type) {
            return kind;
        }
    }
    return SchemaObjectKind::Other;
}

QString notRegisterMessage(const QString& location) {
    return QStringLiteral("文件 %1 不是本系统的户籍数据库（格式不对或已损坏），程序没有改动它").arg(location);
}

// The page size of the SQLite file the location holds; refused with the message when it holds none.
quint32 requireSqliteHeader(const QString& location, const QString& notRegister) {
    const quint32 pageSize = sqlitefile::pageSizeOf(location);
    if (pageSize == 0) {
        throw StoreError(notRegister);
    }
    return pageSize;
}

void refuseAnythingButAFile(const QString& location) {
    // A pipe, device or socket would hang or feed the reads: it is refused before anything opens it.
    const QFileInfo file(location);
    if (file.exists() && !file.isFile() && !file.isDir()) {
        throw StoreError(
            QStringLiteral("%1 不是普通文件（可能是管道、设备或套接字），不能作为户籍数据库，程序没有打开它")
                .arg(location));
    }
}

}  // namespace

QString SqliteBackend::driverName() const {
    return QStringLiteral("QSQLITE");
}

void SqliteBackend::configure(QSqlDatabase& db, const RegisterLocation& at, bool readOnly) const {
    const QString& location = at.sqliteFile;
    refuseAnythingButAFile(location);
    // Qt's SQLite driver would quietly create an empty file, so only an existing file is opened.
    if (!QFileInfo(location).isFile()) {
        throw StoreError(QStringLiteral("找不到户籍数据库文件：%1").arg(location));
    }
    db.setDatabaseName(location);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    if (readOnly) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    db.setConnectOptions(options);
}

QStringList SqliteBackend::sessionStatements() const {
    // Every change reaches the disk before the handler reports success. Most builds of the engine
    // do so unless told otherwise; a statement per connection is spent only on a build that does not.
    static const bool fullByDefault = [] {
        const char* const option = "DEFAULT_SYNCHRONOUS=";
        for (int n = 0; const char* used = sqlite3_compileoption_get(n); ++n) {
            if (qstrncmp(used, option, qstrlen(option)) == 0) {
                return qstrcmp(used + qstrlen(option), "2") == 0;
            }
        }
        return true;
    }();
    if (fullByDefault) {
        return {};
    }
    return {QStringLiteral("PRAGMA synchronous=FULL")};
}

void SqliteBackend::restrictSchemaCode(QSqlDatabase& db) const {
    const QVariant handle = db.driver()->handle();
    sqlite3* connection = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        connection = *static_cast<sqlite3* const*>(handle.constData());
    }
    // Defensive: the schema is changed only by statements, never written as data. Untrusted schema:
    // views, triggers and indexes of the file may call no function that has side effects.
    if (connection == nullptr || sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK) {
        throw StoreError(QStringLiteral("无法以安全方式打开户籍数据库"));
    }
    // The register's triggers keep the names' pinyin keys with these functions.
    if (!pinyin::registerFunctions(connection)) {
        throw StoreError(QStringLiteral("无法在户籍数据库连接上登记拼音排序"));
    }
}

QString SqliteBackend::beginWriteStatement() const {
    return QStringLiteral("BEGIN IMMEDIATE");
}

bool SqliteBackend::isReadStatement(const QString& statement) const {
    return Backend::isReadStatement(statement) || statement.startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
}

QString SqliteBackend::beginSnapshotStatement() const {
    return QStringLiteral("BEGIN");
}

QString SqliteBackend::rowKey() const {
    return QStringLiteral("rowid");
}

QString SqliteBackend::textColumnType() const {
    return QStringLiteral("TEXT COLLATE NOCASE");
}

QString SqliteBackend::columnNamesStatement() const {
    return QStringLiteral("SELECT name FROM pragma_table_info(?)");
}

QList<SchemaObject> SqliteBackend::schemaObjects(Connection& db) const {
    QSqlQuery rows = db.run(QStringLiteral("SELECT type, name FROM sqlite_master"));
    QList<SchemaObject> objects;
    while (rows.next()) {
        const SchemaObject object{kindNamed(rows.value(0).toString()), rows.value(1).toString()};
        // The engine's own tables and the indexes it makes for a table's constraints.
        const bool enginesOwn = object.name.startsWith(QLatin1String("sqlite_")) &&
                                (object.kind == SchemaObjectKind::Table || object.kind == SchemaObjectKind::Index);
        if (!enginesOwn) {
            objects.append(object);
        }
    }
    return objects;
}

bool SqliteBackend::registerMissing(const RegisterLocation& location) const {
    return !QFileInfo::exists(location.sqliteFile);
}

void SqliteBackend::createRegister(const RegisterLocation& at, const std::function<void(Connection&)>& fill) const {
    const QString& location = at.sqliteFile;
    const QFileInfo target(location);
    if (!QDir().mkpath(target.absolutePath())) {
        throw StoreError(QStringLiteral("无法建立数据目录：%1").arg(target.absolutePath()));
    }
    // Built beside the destination and renamed into place, so no half-made register is left behind.
    const QString partial = location + QStringLiteral(".new");
    QFile::remove(partial);
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly)) {
            throw StoreError(QStringLiteral("无法建立户籍数据库文件：%1").arg(location));
        }
    }
    try {
        Connection db(*this, partial);
        db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        fill(db);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(sqlitefile::journalOf(partial));
        throw;
    }
    if (!QFile::rename(partial, location)) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("无法建立户籍数据库文件：%1").arg(location));
    }
}

const SqliteBackend& sqliteFileAsItLies() {
    static const UntouchedSqliteFile untouched;
    return untouched;
}

void SqliteBackend::inspectCopy(const QString& path, const std::function<bool(Connection&)>& isRegister) const {
    refuseAnythingButAFile(path);
    const QString notRegister = notRegisterMessage(path);
    requireSqliteHeader(path, notRegister);
    inspectOnce(sqliteFileAsItLies(), path, true, isRegister, notRegister);
}

void SqliteBackend::inspectRegister(const RegisterLocation& at,
                                    const std::function<bool(Connection&)>& isRegister) const {
    const QString& location = at.sqliteFile;
    refuseAnythingButAFile(location);
    if (!QFileInfo(location).isReadable()) {
        throw StoreError(QStringLiteral("无法读取户籍数据库文件：%1").arg(location));
    }
    const QString journal = sqlitefile::journalOf(location);
    const bool journalBeside = QFileInfo::exists(journal);
    QString notRegister = notRegisterMessage(location);
    if (journalBeside) {
        notRegister += QStringLiteral("，也没有改动它旁边的日志文件 %1").arg(journal);
    }
    const quint32 pageSize = requireSqliteHeader(location, notRegister);
    if (!journalBeside || !sqlitefile::journalWouldBePlayed(journal)) {
        // The file is judged as it lies on the disk, before any connection that may write to it.
        inspectOnce(sqliteFileAsItLies(), location, true, isRegister, notRegister);
        // Read again with locks: another program may be in the middle of writing it. A journal SQLite
        // will not play is cleared by a connection that may write, and nothing of it reaches the file.
        inspectOnce(*this, location, !journalBeside, isRegister, notRegister);
        return;
    }
    // A change cut short by a crash or power failure leaves its journal beside the register: the file
    // is judged as it will be once its own journal is played, on a copy, never as it lies half-written.
    const sqlitefile::JournalOwner owner = sqlitefile::journalPagesFit(journal, pageSize)
                                               ? sqlitefile::ownerOfJournal(location, journal, pageSize)
                                               : sqlitefile::JournalOwner::Foreign;
    if (owner == sqlitefile::JournalOwner::Foreign || !rollsBackIntoARegister(*this, location, journal, isRegister)) {
        throw StoreError(QStringLiteral("户籍数据库文件 %1 旁边的日志文件 %2 不是它的，程序没有改动这两个文件；"
                                        "请查明这个日志文件的来历，把它移走后再启动本系统")
                             .arg(location, journal),
                         StoreError::Kind::Refused);
    }
    // Only a connection that may write can roll it back, after which the register reads as before that change.
    inspectOnce(*this, location, false, isRegister, notRegister);
}

std::optional<RegisterStamp> SqliteBackend::changeStamp(const RegisterLocation& location) const {
    const std::optional<quint32> counter = sqlitefile::changeCounterOf(location.sqliteFile);
    if (!counter) {
        return std::nullopt;
    }
    // A backup copied over the register is a new file: its time of making tells it apart.
    const QDateTime created = QFileInfo(location.sqliteFile).birthTime();
    return RegisterStamp{*counter, created.isValid() ? created.toMSecsSinceEpoch() : -1};
}

QString SqliteBackend::reasonOf(const QSqlError& error) const {
    const QString native = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (native == QLatin1String("8") || text.contains(QLatin1String("readonly"))) {
        return QStringLiteral("数据库文件是只读的，不能保存修改");
    }
    if (isBusy(error)) {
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

bool SqliteBackend::isBusy(const QSqlError& error) const {
    const QString native = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return native == QLatin1String("5") || native == QLatin1String("6") || text.contains(QLatin1String("locked"));
}

QSqlError sqliteErrorOf(int code) {
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errstr(code)), QSqlError::UnknownError,
                     QString::number(code & 0xff));
}

const SqliteBackend& sqliteBackend() {
    static const SqliteBackend backend;
    return backend;
}

}  // namespace huji::store
