// The register's tables by name, and their columns in their documented order.
#include "store/certificateschema.h"
#include "store/schema.h"

namespace huji::store {

// The names go unquoted into statement text, for instance by extentOf and readPages, so each must
// stay a plain identifier that matches the table in the database exactly.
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
        case RegisterTable::OperatorLog:
            return QStringLiteral("操作日志");
        // Name and columns of this table both come from certificateschema, so a change there
        // reaches both functions here.
        case RegisterTable::Certificates:
            return certificateschema::tableName();
    }
    // Reached only by a value that matches no case; the empty name would leave a statement without
    // a table.
    return {};
}

// countWithValue puts a column name into its SQL only if this list contains it: asked for 户别 on
// Persons, it returns 0 without running a query.
QStringList tableColumns(RegisterTable table) {
    switch (table) {
        case RegisterTable::Households:
            return {QStringLiteral("户别"),     QStringLiteral("户主姓名"),  QStringLiteral("户号"),
                    QStringLiteral("住址"),     QStringLiteral("登记日期"),  QStringLiteral("迁入日期"),
                    QStringLiteral("何地迁入"), QStringLiteral("是否已迁出")};
        case RegisterTable::Persons:
            // 户号, 迁入日期, 何地迁入 and 是否已迁出 are columns of 户口表 too, so a statement joining both tables
            // must qualify them.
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
        case RegisterTable::OperatorLog:
            return {QStringLiteral("序号"), QStringLiteral("时间"),     QStringLiteral("排序时间"),
                    QStringLiteral("用户"), QStringLiteral("工作站"),   QStringLiteral("操作"),
                    QStringLiteral("对象"), QStringLiteral("相关对象"), QStringLiteral("详情"),
                    QStringLiteral("哈希")};
        case RegisterTable::Certificates:
            return certificateschema::columns();
    }
    // With an empty list no column is accepted, so countWithValue gives 0.
    return {};
}

}  // namespace huji::store
