#include "store/schema.h"

#include <QSqlQuery>
#include <iterator>
#include <vector>

#include "store/backend.h"
#include "store/certificateschema.h"
#include "store/collation.h"
#include "store/connection.h"
#include "store/duplicates.h"
#include "store/errors.h"
#include "store/pgcatalogue.h"
#include "store/pgprogramcode.h"
#include "store/sqlitebackend.h"
#include "store/statistics.h"
#include "store/theregister.h"
#include "store/transaction.h"
#include "store/users.h"

namespace huji::store {

namespace {

// The five tables every register of this program has had from the start.
constexpr RegisterTable kRegisterTables[] = {RegisterTable::Households, RegisterTable::Persons, RegisterTable::Users,
                                             RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons};
// A new register gets the log beside them; an older one gets it on its first start.
constexpr RegisterTable kAllTables[] = {RegisterTable::Households,      RegisterTable::Persons,
                                        RegisterTable::Users,           RegisterTable::MovedOutHouseholds,
                                        RegisterTable::MovedOutPersons, RegisterTable::OperatorLog};

// Columns that hold whole numbers; every other column holds text.
bool holdsWholeNumbers(RegisterTable table, const QString& column) {
    return table == RegisterTable::OperatorLog && column == QStringLiteral("序号");
}

QString createTableStatement(const Backend& backend, RegisterTable table) {
    QStringList columns;
    for (const QString& column : tableColumns(table)) {
        // BIGINT reads the same to every engine the register is kept in.
        const QString type = holdsWholeNumbers(table, column) ? QStringLiteral("BIGINT") : backend.textColumnType();
        columns << column + QLatin1Char(' ') + type;
    }
    if (!backend.rowKeyColumn().isEmpty()) {
        columns << backend.rowKeyColumn();
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(tableName(table), columns.join(QStringLiteral(", ")));
}

// The keys the checks before each write keep unique, kept as such by an engine that keeps unique
// indexes (each case-blind, as the columns compare); the log's numbers too, so that two workstations
// never continue its chain from the same row.
const QStringList& uniqueKeyStatements() {
    static const QStringList statements = {
        QStringLiteral("CREATE UNIQUE INDEX 户口表_户号_唯一 ON 户口表 (户号)"),
        QStringLiteral("CREATE UNIQUE INDEX 人口表_身份证号_唯一 ON 人口表 (身份证号)"),
        QStringLiteral("CREATE UNIQUE INDEX 用户表_用户名_唯一 ON 用户表 (用户名)"),
        QStringLiteral("CREATE UNIQUE INDEX 操作日志_序号_唯一 ON 操作日志 (序号)"),
    };
    return statements;
}

// A table with what its backend adds to each (on a server, the change stamp's trigger).
void createTable(Connection& db, RegisterTable table) {
    db.run(createTableStatement(db.backend(), table));
    for (const QString& statement : db.backend().tableSupport(tableName(table))) {
        db.run(statement);
    }
}

const QStringList& indexStatements() {
    static const QStringList statements = {
        QStringLiteral("CREATE INDEX 户口表_户号 ON 户口表 (户号)"),
        QStringLiteral("CREATE INDEX 人口表_身份证号 ON 人口表 (身份证号)"),
        QStringLiteral("CREATE INDEX 人口表_户号_姓名 ON 人口表 (户号, 姓名)"),
        QStringLiteral("CREATE INDEX 用户表_用户名 ON 用户表 (用户名)"),
        QStringLiteral("CREATE INDEX 户迁出表_户号 ON 户迁出表 (户号)"),
        QStringLiteral("CREATE INDEX 人迁出表_身份证号 ON 人迁出表 (身份证号)"),
        QStringLiteral("CREATE INDEX 人迁出表_户号 ON 人迁出表 (户号)"),
        // The lists find heads' names by their beginning (persons' names by the duplicate look-up's indexes).
        QStringLiteral("CREATE INDEX 户口表_户主姓名 ON 户口表 (户主姓名)"),
        QStringLiteral("CREATE INDEX 户迁出表_户主姓名 ON 户迁出表 (户主姓名)"),
    };
    return statements;
}

// A record's history and the viewer's record filter; each index holds the row key, which orders them
// newest first. Every index is one more page each change writes, so the other filters, whose rows are
// many (an office has few users and kinds), read newest first instead; and most rows relate to no
// other record, so only those that do are in the second index.
const QStringList& logIndexStatements() {
    static const QStringList statements = {
        QStringLiteral("CREATE INDEX 操作日志_对象 ON 操作日志 (对象)"),
        QStringLiteral("CREATE INDEX 操作日志_相关对象 ON 操作日志 (相关对象) WHERE 相关对象 <> ''"),
    };
    return statements;
}

// Every index the program makes: its own, the operator log's, the statistics' and the duplicate look-up's.
QStringList allIndexStatements() {
    return indexStatements() + logIndexStatements() + statistics::indexStatements() + duplicates::indexStatements();
}

// The names the lists order by pinyin at every size of register.
struct PinyinKeyed {
    RegisterTable table;
    QString column;
};
const std::vector<PinyinKeyed>& pinyinKeyed() {
    static const std::vector<PinyinKeyed> keyed = {{RegisterTable::Persons, QStringLiteral("姓名")},
                                                   {RegisterTable::Households, QStringLiteral("户主姓名")}};
    return keyed;
}

const QString kPinyinVersionTable = QStringLiteral("拼音键版本");

QString pinyinTableOf(RegisterTable table) {
    return tableName(table) + QStringLiteral("_拼音");
}

// A SQLite file keeps each name's pinyin key and initials in a table of their own, written by triggers
// and under ordinary indexes: a program that knows nothing of the collation still reads the file, checks
// its integrity and copies it (only a change of the names needs the program's functions).
QStringList pinyinKeyTableStatements(const PinyinKeyed& keyed) {
    const QString keys = pinyinTableOf(keyed.table);
    const QString table = tableName(keyed.table);
    const QString write = QStringLiteral(
                              "BEGIN INSERT OR REPLACE INTO %1 VALUES (new.rowid, huji_pinyin_key(new.%2), "
                              "huji_pinyin_initials(new.%2)); END")
                              .arg(keys, keyed.column);
    return {
        QStringLiteral("CREATE TABLE %1 (序 INTEGER PRIMARY KEY, 键 BLOB, 首字母 TEXT)").arg(keys),
        QStringLiteral("CREATE INDEX %1_键 ON %1 (键)").arg(keys),
        QStringLiteral("CREATE INDEX %1_首字母 ON %1 (首字母)").arg(keys),
        QStringLiteral("CREATE TRIGGER %1_增 AFTER INSERT ON %2 %3").arg(keys, table, write),
        QStringLiteral("CREATE TRIGGER %1_改 AFTER UPDATE OF %2 ON %3 %4").arg(keys, keyed.column, table, write),
        QStringLiteral("CREATE TRIGGER %1_删 AFTER DELETE ON %2 BEGIN DELETE FROM %1 WHERE 序 = old.rowid; END")
            .arg(keys, table),
    };
}

// Fills the keys of the names the table holds, as the triggers would have, under the order of now.
void fillPinyinKeys(Connection& db) {
    for (const PinyinKeyed& keyed : pinyinKeyed()) {
        db.run(QStringLiteral("DELETE FROM %1").arg(pinyinTableOf(keyed.table)));
        db.run(QStringLiteral("INSERT INTO %1 SELECT rowid, huji_pinyin_key(%2), huji_pinyin_initials(%2) FROM %3")
                   .arg(pinyinTableOf(keyed.table), keyed.column, tableName(keyed.table)));
    }
    db.run(QStringLiteral("DELETE FROM %1").arg(kPinyinVersionTable));
    db.run(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(kPinyinVersionTable), {pinyin::orderVersion()});
}

// A server orders by its own ICU collation as it reads, from indexes in that order where it has it.
bool createServerPinyinIndexes(Connection& db) {
    const QList<pg::ServerIndex> missing = pg::pinyinIndexesToMake(db);
    for (const pg::ServerIndex& index : missing) {
        db.run(index.createStatement());
    }
    return !missing.isEmpty();
}

void createPinyinKeys(Connection& db) {
    if (db.backend().isServer()) {
        createServerPinyinIndexes(db);
        return;
    }
    for (const PinyinKeyed& keyed : pinyinKeyed()) {
        for (const QString& statement : pinyinKeyTableStatements(keyed)) {
            db.run(statement);
        }
    }
    db.run(QStringLiteral("CREATE TABLE %1 (版本 TEXT)").arg(kPinyinVersionTable));
    fillPinyinKeys(db);
}

// The name an index statement gives its index.
QString indexNameOf(const QString& statement) {
    QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.removeAll(QStringLiteral("UNIQUE"));
    words.removeAll(QStringLiteral("IF"));
    words.removeAll(QStringLiteral("NOT"));
    words.removeAll(QStringLiteral("EXISTS"));
    return words.value(2);
}

void createTables(Connection& db) {
    for (const QString& statement : db.backend().registerPrelude()) {
        db.run(statement);
    }
    for (RegisterTable table : kAllTables) {
        createTable(db, table);
    }
    certificateschema::create(db);
    for (const QString& statement : allIndexStatements()) {
        db.run(statement);
    }
    if (db.backend().keepsUniqueIndexes()) {
        for (const QString& statement : uniqueKeyStatements()) {
            db.run(statement);
        }
    }
    createPinyinKeys(db);
}

void writeTables(Connection& db, const QString& adminPasswordHash) {
    Transaction transaction(db);
    createTables(db);
    users::insertWithHash(db, QStringLiteral("admin"), adminPasswordHash);
    transaction.commit();
}

QString kindInWords(SchemaObjectKind kind) {
    switch (kind) {
        case SchemaObjectKind::Table:
            return QStringLiteral("表");
        case SchemaObjectKind::Index:
            return QStringLiteral("索引");
        case SchemaObjectKind::View:
            return QStringLiteral("视图");
        case SchemaObjectKind::Trigger:
            return QStringLiteral("触发器");
        case SchemaObjectKind::Function:
            return QStringLiteral("函数");
        case SchemaObjectKind::Rule:
            return QStringLiteral("规则");
        case SchemaObjectKind::ColumnDefault:
            return QStringLiteral("列默认值");
        case SchemaObjectKind::Column:
            return QStringLiteral("列");
        case SchemaObjectKind::Constraint:
            return QStringLiteral("约束");
        case SchemaObjectKind::Policy:
            return QStringLiteral("行级安全策略");
        case SchemaObjectKind::RowSecurity:
            return QStringLiteral("行级安全设置");
        case SchemaObjectKind::EventTrigger:
            return QStringLiteral("事件触发器");
        case SchemaObjectKind::Other:
            break;
    }
    return QStringLiteral("对象");
}

[[noreturn]] void refuseObject(Connection& db, const SchemaObject& found) {
    const Backend& backend = db.backend();
    const QString where =
        backend.isServer() ? backend.describe(db.where()) : QStringLiteral("文件 %1").arg(db.where().sqliteFile);
    const QString holder = backend.isServer() ? QStringLiteral("数据库") : QStringLiteral("文件");
    throw StoreError(QStringLiteral("%1 中有本系统没有建立的%2“%3”，程序不使用这个%4，也没有改动它")
                         .arg(where, kindInWords(found.kind), found.name, holder),
                     StoreError::Kind::Refused);
}

// Whatever the register holds besides what this program made could run code of someone else's
// (a trigger, a view in a table's place, a function the program's trigger calls) in the program's
// name: such a register is refused. Objects are told apart by name, and, where the engine keeps
// code of the program's own, by definition.
void refuseForeignObjects(Connection& db) {
    const QList<SchemaObject> ours = programObjects();
    for (const SchemaObject& found : db.backend().schemaObjects(db)) {
        if (!ours.contains(found)) {
            refuseObject(db, found);
        }
    }
    const QList<SchemaObject> foreign = db.backend().foreignDefinitions(db);
    if (!foreign.isEmpty()) {
        refuseObject(db, foreign.first());
    }
}

QStringList columnsOf(Connection& db, const QString& table) {
    QSqlQuery columns = db.run(db.backend().columnNamesStatement(), {table});
    QStringList found;
    while (columns.next()) {
        found << columns.value(0).toString();
    }
    return found;
}

QStringList columnsFound(Connection& db, RegisterTable table) {
    return columnsOf(db, tableName(table));
}

bool hasColumns(Connection& db, RegisterTable table) {
    const QStringList found = columnsFound(db, table);
    for (const QString& column : tableColumns(table)) {
        if (!found.contains(column)) {
            return false;
        }
    }
    return true;
}

// True when each of the five tables is there with its columns, and the log, where there is one yet.
// Throws StoreError when the register holds objects this program did not make.
bool holdsTables(Connection& db) {
    for (RegisterTable table : kRegisterTables) {
        if (!hasColumns(db, table)) {
            return false;
        }
    }
    if (hasOperatorLog(db) && !hasColumns(db, RegisterTable::OperatorLog)) {
        return false;
    }
    if (certificateschema::exists(db) && !hasColumns(db, RegisterTable::Certificates)) {
        return false;
    }
    refuseForeignObjects(db);
    return true;
}

}  // namespace

const std::vector<RegisterTable>& registerTables() {
    static const std::vector<RegisterTable> tables = [] {
        std::vector<RegisterTable> all(std::begin(kAllTables), std::end(kAllTables));
        all.push_back(RegisterTable::Certificates);
        return all;
    }();
    return tables;
}

QList<SchemaObject> programObjects() {
    QList<SchemaObject> objects = certificateschema::objects();
    for (RegisterTable table : kAllTables) {
        objects.append({SchemaObjectKind::Table, tableName(table)});
    }
    for (const QString& statement : allIndexStatements() + uniqueKeyStatements()) {
        objects.append({SchemaObjectKind::Index, indexNameOf(statement)});
    }
    // The pinyin keys: a file's tables, their indexes and triggers.
    objects.append({SchemaObjectKind::Table, kPinyinVersionTable});
    for (const PinyinKeyed& keyed : pinyinKeyed()) {
        const QString keys = pinyinTableOf(keyed.table);
        objects.append({SchemaObjectKind::Table, keys});
        for (const QString& index : {QStringLiteral("_键"), QStringLiteral("_首字母")}) {
            objects.append({SchemaObjectKind::Index, keys + index});
        }
        for (const QString& trigger : {QStringLiteral("_增"), QStringLiteral("_改"), QStringLiteral("_删")}) {
            objects.append({SchemaObjectKind::Trigger, keys + trigger});
        }
    }
    return objects;
}

QString pinyinKeyTable(RegisterTable table, const QString& column) {
    for (const PinyinKeyed& keyed : pinyinKeyed()) {
        if (keyed.table == table && keyed.column == column) {
            return pinyinTableOf(table);
        }
    }
    return {};
}

PinyinKeys pinyinKeysOf(Connection& db) {
    if (db.backend().isServer() || columnsOf(db, kPinyinVersionTable).isEmpty()) {
        return PinyinKeys::None;
    }
    QSqlQuery version = db.run(QStringLiteral("SELECT 版本 FROM %1").arg(kPinyinVersionTable));
    const bool current = RecordExists(version) && version.value(0).toString() == pinyin::orderVersion();
    return current ? PinyinKeys::Current : PinyinKeys::Stale;
}

bool addPinyinKeys(const RegisterLocation& location) {
    Connection db(location);
    if (db.backend().isServer()) {
        Transaction transaction(db);
        const bool made = createServerPinyinIndexes(db);
        transaction.commit();
        return made;
    }
    const PinyinKeys keys = pinyinKeysOf(db);
    if (keys == PinyinKeys::Current) {
        return false;
    }
    Transaction transaction(db);
    if (keys == PinyinKeys::None) {
        createPinyinKeys(db);
    } else {
        fillPinyinKeys(db);
    }
    transaction.commit();
    return true;
}

void createRegister(const RegisterLocation& location, const QString& adminPasswordHash) {
    createRegister(registerBackend(), location, adminPasswordHash);
}

void createRegister(const Backend& backend, const RegisterLocation& location, const QString& adminPasswordHash) {
    backend.createRegister(location, [&](Connection& db) { writeTables(db, adminPasswordHash); });
}

void createEmptyTables(Connection& db) {
    createTables(db);
}

void verifyRegister(const RegisterLocation& location) {
    verifyRegister(registerBackend(), location);
}

void verifyRegister(const Backend& backend, const RegisterLocation& location) {
    backend.inspectRegister(location, holdsTables);
}

void verifyCopy(const QString& path) {
    sqliteBackend().inspectCopy(path, holdsTables);
}

bool hasOperatorLog(Connection& db) {
    return !columnsFound(db, RegisterTable::OperatorLog).isEmpty();
}

bool addOperatorLog(const RegisterLocation& location) {
    Connection db(location);
    const bool addedCertificates = certificateschema::addWhereMissing(db);
    if (hasOperatorLog(db)) {
        return addedCertificates;
    }
    Transaction transaction(db);
    createTable(db, RegisterTable::OperatorLog);
    for (const QString& statement : logIndexStatements()) {
        db.run(statement);
    }
    transaction.commit();
    return true;
}

}  // namespace huji::store
