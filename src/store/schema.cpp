#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <optional>

#include "store/connection.h"
#include "store/errors.h"
#include "store/users.h"

namespace huji::store {

namespace {

constexpr RegisterTable kAllTables[] = {RegisterTable::Households, RegisterTable::Persons, RegisterTable::Users,
                                        RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons};

QString createTableStatement(RegisterTable table) {
    QStringList columns;
    for (const QString& column : tableColumns(table)) {
        columns << column + QStringLiteral(" TEXT COLLATE NOCASE");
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

void writeTables(const QString& path, const QString& adminPasswordHash) {
    Connection db(path);
    db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db.run(QStringLiteral("BEGIN IMMEDIATE"));
    for (RegisterTable table : kAllTables) {
        db.run(createTableStatement(table));
    }
    for (const QString& statement : indexStatements()) {
        db.run(statement);
    }
    users::insertWithHash(db, QStringLiteral("admin"), adminPasswordHash);
    db.run(QStringLiteral("COMMIT"));
}

// Opens the file and finds the five tables with their columns; any failure throws notRegister.
void checkTables(const QString& path, bool readOnly, const QString& notRegister) {
    std::optional<Connection> opened;
    try {
        opened.emplace(path, readOnly);
    } catch (const StoreError&) {
        throw StoreError(notRegister);
    }
    Connection& db = *opened;
    for (RegisterTable table : kAllTables) {
        QSqlQuery columns;
        try {
            columns = db.run(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tableName(table)});
        } catch (const StoreError&) {
            throw StoreError(notRegister);
        }
        QStringList found;
        while (columns.next()) {
            found << columns.value(0).toString();
        }
        for (const QString& column : tableColumns(table)) {
            if (!found.contains(column)) {
                throw StoreError(notRegister);
            }
        }
    }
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
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        throw StoreError(QStringLiteral("无法建立数据目录：%1").arg(target.absolutePath()));
    }
    // Built beside the destination and renamed into place, so no half-made register is left behind.
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly)) {
            throw StoreError(QStringLiteral("无法建立户籍数据库文件：%1").arg(path));
        }
    }
    try {
        writeTables(partial, adminPasswordHash);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("无法建立户籍数据库文件：%1").arg(path));
    }
}

void verifyRegister(const QString& path) {
    const QString notRegister =
        QStringLiteral("文件 %1 不是本系统的户籍数据库（格式不对或已损坏），程序没有改动它").arg(path);
    if (!QFileInfo(path).isReadable()) {
        throw StoreError(QStringLiteral("无法读取户籍数据库文件：%1").arg(path));
    }
    try {
        checkTables(path, true, notRegister);
    } catch (const StoreError&) {
        // A change cut short by a crash or power failure leaves its journal beside the register. Only a
        // connection that may write can roll it back, after which the register reads as before that change.
        if (!QFileInfo::exists(path + QStringLiteral("-journal"))) {
            throw;
        }
        checkTables(path, false, notRegister);
    }
}

}  // namespace huji::store
