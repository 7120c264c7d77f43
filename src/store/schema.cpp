#include "store/schema.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/connection.h"
#include "store/duplicates.h"
#include "store/errors.h"
#include "store/statistics.h"
#include "store/transaction.h"
#include "store/users.h"

namespace huji::store {

namespace {

constexpr RegisterTable kAllTables[] = {RegisterTable::Households, RegisterTable::Persons, RegisterTable::Users,
                                        RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons};

QString createTableStatement(const Backend& backend, RegisterTable table) {
    QStringList columns;
    for (const QString& column : tableColumns(table)) {
        columns << column + QLatin1Char(' ') + backend.textColumnType();
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(tableName(table), columns.join(QStringLiteral(", ")));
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

// Every index the program makes: its own, the statistics' and the duplicate look-up's.
QStringList allIndexStatements() {
    return indexStatements() + statistics::indexStatements() + duplicates::indexStatements();
}

// The name an index statement gives its index.
QString indexNameOf(const QString& statement) {
    QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.removeAll(QStringLiteral("IF"));
    words.removeAll(QStringLiteral("NOT"));
    words.removeAll(QStringLiteral("EXISTS"));
    return words.value(2);
}

void writeTables(Connection& db, const QString& adminPasswordHash) {
    Transaction transaction(db);
    for (RegisterTable table : kAllTables) {
        db.run(createTableStatement(db.backend(), table));
    }
    for (const QString& statement : allIndexStatements()) {
        db.run(statement);
    }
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
        case SchemaObjectKind::Other:
            break;
    }
    return QStringLiteral("对象");
}

// Whatever the register holds besides what this program made could run code of someone else's
// (a trigger, a view in a table's place) in the program's name: such a register is refused.
void refuseForeignObjects(Connection& db) {
    const QList<SchemaObject> ours = programObjects();
    for (const SchemaObject& found : db.backend().schemaObjects(db)) {
        if (!ours.contains(found)) {
            throw StoreError(QStringLiteral("文件 %1 中有本系统没有建立的%2“%3”，程序不使用这个文件，也没有改动它")
                                 .arg(db.location(), kindInWords(found.kind), found.name),
                             StoreError::Kind::Refused);
        }
    }
}

// True when each of the five tables is there with its columns. Throws StoreError when the register
// holds objects this program did not make.
bool holdsTables(Connection& db) {
    for (RegisterTable table : kAllTables) {
        QSqlQuery columns = db.run(db.backend().columnNamesStatement(), {tableName(table)});
        QStringList found;
        while (columns.next()) {
            found << columns.value(0).toString();
        }
        for (const QString& column : tableColumns(table)) {
            if (!found.contains(column)) {
                return false;
            }
        }
    }
    refuseForeignObjects(db);
    return true;
}

}  // namespace

QString tableName(RegisterTable table) {
    switch (table) {
        case RegisterTable::Households:
            return QStringLiteral("户口表");
        case RegisterTable::Persons:
            return QStringLiteral("人口表");
        case RegisterTable::Users:
            return QStringLiteral("用户表");
        case RegisterTable::MovedOutHouseholds:
            return QStringLiteral("户迁出表");
        case RegisterTable::MovedOutPersons:
            return QStringLiteral("人迁出表");
    }
    return {};
}

QStringList tableColumns(RegisterTable table) {
    switch (table) {
        case RegisterTable::Households:
            return {QStringLiteral("户别"),     QStringLiteral("户主姓名"),  QStringLiteral("户号"),
                    QStringLiteral("住址"),     QStringLiteral("登记日期"),  QStringLiteral("迁入日期"),
                    QStringLiteral("何地迁入"), QStringLiteral("是否已迁出")};
        case RegisterTable::Persons:
            return {QStringLiteral("姓名"),      QStringLiteral("身份证号"), QStringLiteral("与户主关系"),
                    QStringLiteral("性别"),      QStringLiteral("出生地"),   QStringLiteral("民族"),
                    QStringLiteral("籍贯"),      QStringLiteral("出生日期"), QStringLiteral("文化程度"),
                    QStringLiteral("婚姻状况"),  QStringLiteral("工作单位"), QStringLiteral("职业"),
                    QStringLiteral("户号"),      QStringLiteral("迁入日期"), QStringLiteral("何地迁入"),
                    QStringLiteral("是否已迁出")};
        case RegisterTable::Users:
            return {QStringLiteral("用户名"), QStringLiteral("密码")};
        case RegisterTable::MovedOutHouseholds:
            return {QStringLiteral("迁出日期"), QStringLiteral("迁往何地"), QStringLiteral("户号"),
                    QStringLiteral("户主姓名")};
        case RegisterTable::MovedOutPersons:
            return {QStringLiteral("迁出日期"), QStringLiteral("迁往何地"), QStringLiteral("姓名"),
                    QStringLiteral("身份证号"), QStringLiteral("户号")};
    }
    return {};
}

QList<SchemaObject> programObjects() {
    QList<SchemaObject> objects;
    for (RegisterTable table : kAllTables) {
        objects.append({SchemaObjectKind::Table, tableName(table)});
    }
    for (const QString& statement : allIndexStatements()) {
        objects.append({SchemaObjectKind::Index, indexNameOf(statement)});
    }
    return objects;
}

void createRegister(const QString& path, const QString& adminPasswordHash) {
    registerBackend().createRegister(path, [&](Connection& db) { writeTables(db, adminPasswordHash); });
}

void verifyRegister(const QString& path) {
    registerBackend().inspectRegister(path, holdsTables);
}

}  // namespace huji::store
