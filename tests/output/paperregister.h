#pragma once

#include <QString>
#include <QStringList>

#include "support/fixture.h"

namespace huji::test {

// A register of values that Qt's PDF engine and Noto CJK together used to garble: Latin letters
// with digits, identity card numbers ending in "X", and 户 口 人 民 日 非, which the font shares with
// radicals; and the longest household number the program makes, with an address too long for the
// household report.
inline const QString kLongAddress = QStringLiteral("北京市东城区和平里人民路户口街道非日小区一百二十三号楼四单元五层");
inline const QString kPaperPrefix = QStringLiteral("ABC");
inline const QString kPaperSerial = QStringLiteral("82621");
inline const QString kPaperIdNumber = QStringLiteral("11010119820315262X");

inline void seedPaperRegister(RegisterFixture& fixture) {
    store::HouseholdRecord latin = household(QStringLiteral("ABC-82621"), QStringLiteral("户口人"));
    latin.address = QStringLiteral("人民路日非巷1号");
    store::PersonRecord head = person(kPaperIdNumber, QStringLiteral("户口人"), latin.number);
    head.birthDate = QStringLiteral("19820315");
    head.ethnicGroup = QStringLiteral("回族");
    head.employer = QStringLiteral("人民日报社");
    fixture.seedHousehold(latin, {head, person(QStringLiteral("110101198203152611"), QStringLiteral("人民日"),
                                               latin.number, QStringLiteral("子女"))});
    store::HouseholdRecord longest = household(QStringLiteral("东城区-552622"), QStringLiteral("民日非"));
    longest.category = QStringLiteral("农业户口");
    longest.address = kLongAddress;
    fixture.seedHousehold(longest);
    fixture.seedMovedOutHousehold(
        {QStringLiteral("2026-12-21"), QStringLiteral("广州"), longest.number, longest.headName});
    fixture.seedMovedOutPerson({QStringLiteral("2026-12-20"), QStringLiteral("上海"), QStringLiteral("人民日"),
                                QStringLiteral("110101198203152611"), latin.number});
}

// What each paper of that register says, line by line as pdftotext reads it. The household
// report's long address is shown as far as it fits, ending in "…".
inline QStringList householdReportLines(const QString& shownAddress) {
    return {"户口表中的数据", "户号 户主姓名 户别 登记日期 家庭住址 已迁出",
            "ABC-82621 户口人 非农业户口 2026-12-1 人民路日非巷1号",
            QStringLiteral("东城区-552622 民日非 农业户口 2026-12-1 %1 是").arg(shownAddress),
            "户口总数： 2 已迁出户口数： 1"};
}

inline QStringList personReportLines() {
    return {"人口表中的数据", "姓名 身份证号 性别 出生日期 文化程度 已迁出",
            "户口人 11010119820315262X 男 19820315 本科", "人民日 110101198203152611 男 1980055 本科 是",
            "人口总数： 2 已迁出人口数： 1"};
}

inline QStringList householdSheetLines() {
    return {"户口信息",
            "户号： ABC-82621 登记日期： 2026-12-1",
            "户别： 非农业户口 户主姓名： 户口人",
            "家庭住址： 人民路日非巷1号",
            "迁入信息",
            "迁入日期： 自何地迁入：",
            "迁出信息",
            "迁出日期： 迁出到何地：",
            "承办人： 盖章："};
}

inline QStringList personSheetLines() {
    return {"基本信息",
            "所属户号： ABC-82621 姓名： 户口人",
            "与户主关系： 户主 身份证号： 11010119820315262X",
            "性别： 男 民族： 回族",
            "籍贯： 河北 出生日期： 1982 年 03 月 15 日",
            "出生地： 北京 文化程度： 本科",
            "婚姻状况： 已婚 职业：",
            "工作单位： 人民日报社",
            "迁入信息",
            "迁入日期： 自何地迁入：",
            "迁出信息",
            "迁出日期： 迁出到何地：",
            "承办人： 盖章："};
}

}  // namespace huji::test
