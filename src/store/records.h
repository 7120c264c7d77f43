#pragma once

#include <QString>

namespace huji::store {

// One row of 户口表.
struct HouseholdRecord {
    QString category;          // 户别
    QString headName;          // 户主姓名
    QString number;            // 户号
    QString address;           // 住址
    QString registrationDate;  // 登记日期
    QString moveInDate;        // 迁入日期
    QString moveInFrom;        // 何地迁入
    bool movedOut = false;     // 是否已迁出 = "是"
};

// One row of 人口表.
struct PersonRecord {
    QString name;             // 姓名
    QString idNumber;         // 身份证号
    QString relation;         // 与户主关系
    QString sex;              // 性别
    QString birthPlace;       // 出生地
    QString ethnicGroup;      // 民族
    QString nativePlace;      // 籍贯
    QString birthDate;        // 出生日期 (BirthDateText)
    QString education;        // 文化程度
    QString maritalStatus;    // 婚姻状况
    QString employer;         // 工作单位
    QString occupation;       // 职业
    QString householdNumber;  // 户号
    QString moveInDate;       // 迁入日期
    QString moveInFrom;       // 何地迁入
    bool movedOut = false;    // 是否已迁出 = "是"
};

// The six columns a person's record screen may correct.
struct PersonCorrection {
    QString name;           // 姓名
    QString idNumber;       // 身份证号
    QString education;      // 文化程度
    QString maritalStatus;  // 婚姻状况
    QString occupation;     // 职业
    QString employer;       // 工作单位
};

// One row of 用户表; the password is never held in the clear, only its Argon2id hash.
struct UserRecord {
    QString name;          // 用户名
    QString passwordHash;  // 密码
};

// One row of 户迁出表.
struct MovedOutHousehold {
    QString moveOutDate;      // 迁出日期
    QString destination;      // 迁往何地
    QString householdNumber;  // 户号
    QString headName;         // 户主姓名
};

// One row of 人迁出表.
struct MovedOutPerson {
    QString moveOutDate;      // 迁出日期
    QString destination;      // 迁往何地
    QString name;             // 姓名
    QString idNumber;         // 身份证号
    QString householdNumber;  // 户号
};

}  // namespace huji::store
