#include "store/schema.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/connection.h"
#include "store/duplicates.h"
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
    };
    return statements;
}

void writeTables(Connection& db, const QString& adminPasswordHash) {
    Transaction transaction(db);
    for (RegisterTable table : kAllTables) {
        db.run(createTableStatement(db.backend(), table));
    }
    for (const QStringList* statements :
         {&indexStatements(), &statistics::indexStatements(), &duplicates::indexStatements()}) {
        for (const QString& statement : *statements) {
            db.run(statement);
        }
    }
    users::insertWithHash(db, QStringLiteral("admin"), adminPasswordHash);
    transaction.commit();
}

// True when each of the five tables is there with its columns.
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

void createRegister(const QString& path, const QString& adminPasswordHash) {
    registerBackend().createRegister(path, [&](Connection& db) { writeTables(db, adminPasswordHash); });
}

void verifyRegister(const QString& path) {
    registerBackend().inspectRegister(path, holdsTables);
}

}  // namespace huji::store
