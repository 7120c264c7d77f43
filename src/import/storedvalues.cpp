/*
 * Converts the text cells of an import into the form the register stores and explains which values
 * cannot be stored. Both steps look up the same per-column rules in rulesOf. storedRow trims and
 * converts a whole row first; valueProblem then judges one column from the original text and the
 * converted one together. Conversion never reports failure itself: a value it cannot convert
 * passes through unchanged and is caught by the check, so a row must go through both.
 */
#include "import/storedvalues.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include "rules/birthdate.h"
#include "shell/characterlimit.h"
#include "store/columns.h"

namespace huji::import {

namespace {

using store::RegisterTable;

constexpr int kEarliestBirthYear = 1900;
constexpr int kLatestBirthYear = 2050;
constexpr int kPrefixCharacters = 3;
constexpr int kSerialCharacters = 10;

// Chooses both the conversion in convertedValue and the check in ruleProblem, so a new form needs
// a case in each.
enum class Form { Text, Date, BirthDate, Flag, HouseholdNumber };

// What the screens let a column hold.
struct ColumnRule {
    // 0 means no length limit; an empty choices list likewise means any text is accepted.
    int characters = 0;
    bool required = false;
    QStringList choices;
    Form form = Form::Text;
};

ColumnRule text(int characters, bool required) {
    return {characters, required, {}, Form::Text};
}
// A choice is always required, so a blank cell is refused before the list is consulted.
ColumnRule choice(const QStringList& choices) {
    return {0, true, choices, Form::Text};
}
ColumnRule date(bool required) {
    return {0, required, {}, Form::Date};
}

const QHash<QString, ColumnRule>& rulesOf(RegisterTable table) {
    // 14 is the longest form householdNumberForm accepts: 3 prefix characters, the dash and 10
    // serial characters.
    static const ColumnRule householdNumber{14, true, {}, Form::HouseholdNumber};
    static const ColumnRule flag{0, false, {}, Form::Flag};
    static const QHash<QString, ColumnRule> households = {
        {QStringLiteral("户别"),
         choice({QStringLiteral("非农业户口"), QStringLiteral("农业户口"), QStringLiteral("农转非户口")})},
        {QStringLiteral("户主姓名"), text(20, true)},
        {QStringLiteral("户号"), householdNumber},
        {QStringLiteral("住址"), text(150, true)},
        {QStringLiteral("登记日期"), date(false)},
        {QStringLiteral("迁入日期"), date(false)},
        {QStringLiteral("何地迁入"), text(150, false)},
        {QStringLiteral("是否已迁出"), flag},
    };
    static const QHash<QString, ColumnRule> persons = {
        {QStringLiteral("姓名"), text(20, true)},
        {QStringLiteral("身份证号"), text(22, true)},
        {QStringLiteral("与户主关系"), text(10, true)},
        {QStringLiteral("性别"), choice({QStringLiteral("男"), QStringLiteral("女")})},
        {QStringLiteral("出生地"), text(20, true)},
        {QStringLiteral("民族"), text(20, true)},
        {QStringLiteral("籍贯"), text(20, true)},
        {QStringLiteral("出生日期"), {0, true, {}, Form::BirthDate}},
        {QStringLiteral("文化程度"), choice({QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中"),
                                             QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("其他")})},
        {QStringLiteral("婚姻状况"), choice({QStringLiteral("未婚"), QStringLiteral("已婚")})},
        {QStringLiteral("工作单位"), text(100, false)},
        {QStringLiteral("职业"), text(20, false)},
        {QStringLiteral("户号"), householdNumber},
        {QStringLiteral("迁入日期"), date(false)},
        {QStringLiteral("何地迁入"), text(150, false)},
        {QStringLiteral("是否已迁出"), flag},
    };
    static const QHash<QString, ColumnRule> movedOutHouseholds = {
        {QStringLiteral("迁出日期"), date(false)},
        {QStringLiteral("迁往何地"), text(150, true)},
        {QStringLiteral("户号"), householdNumber},
        {QStringLiteral("户主姓名"), text(20, false)},
    };
    // 户号 is plain optional text here, so neither a blank nor an unusual form refuses the row,
    // unlike in the other three tables.
    static const QHash<QString, ColumnRule> movedOutPersons = {
        {QStringLiteral("迁出日期"), date(false)}, {QStringLiteral("迁往何地"), text(150, true)},
        {QStringLiteral("姓名"), text(20, false)}, {QStringLiteral("身份证号"), text(22, true)},
        {QStringLiteral("户号"), text(14, false)},
    };
    switch (table) {
        case RegisterTable::Households:
            return households;
        case RegisterTable::Persons:
            return persons;
        case RegisterTable::MovedOutHouseholds:
            return movedOutHouseholds;
        default:
            return movedOutPersons;
    }
}

// The household's own texts are stored as typed; everything else without blanks around it.
bool keptAsGiven(RegisterTable table, const QString& column) {
    return table == RegisterTable::Households &&
           (column == QStringLiteral("户主姓名") || column == QStringLiteral("住址") ||
            column == QStringLiteral("何地迁入"));
}

// The first pattern that matches decides, and QDate then rejects impossible days: "1980-02-30"
// matches but gives none. A time is accepted only if it is midnight, so "1980-05-01 08:30:00"
// gives none too. The undivided form needs a two-digit month but allows a one-digit day: "1980051"
// is 1 May 1980.
std::optional<QDate> writtenDate(const QString& written) {
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]0{1,2}:00(?::00(?:\\.0+)?)?)?$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{1,2})$"));
    static const QRegularExpression chinese(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日$"));
    for (const QRegularExpression* form : {&separated, &digits, &chinese}) {
        const QRegularExpressionMatch match = form->match(written.trimmed());
        if (match.hasMatch()) {
            const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
            return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        }
    }
    return std::nullopt;
}

// A character no screen lets anyone type, or half of one.
bool storable(const QString& value) {
    // Half of a surrogate pair is caught here, before the text is split into code points.
    if (!value.isValidUtf16()) {
        return false;
    }
    for (const char32_t c : value.toUcs4()) {
        // Refuses control characters, tabs and line breaks among them, and Unicode noncharacters.
        // The mask ignores the plane and the lowest bit, so it catches the last two code points of
        // every plane, such as U+FFFE and U+1FFFF.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || (c & 0xfffe) == 0xfffe || (c >= 0xfdd0 && c <= 0xfdef)) {
            return false;
        }
    }
    return true;
}

// Splits at the first dash; any later dash counts as part of the serial. "12-345" has a prefix of
// 2 and a serial of 3 and passes, while "-345" fails for its empty prefix.
bool householdNumberForm(const QString& number) {
    const qsizetype dash = number.indexOf(u'-');
    if (dash < 0) {
        return false;
    }
    const int prefix = characterCount(number.left(dash));
    const int serial = characterCount(number.mid(dash + 1));
    return prefix >= 1 && prefix <= kPrefixCharacters && serial >= 1 && serial <= kSerialCharacters;
}

// Why the stored value breaks its column's rule; empty when it does not.
QString ruleProblem(const QString& column, const ColumnRule& rule, const QString& given, const QString& stored) {
    // Checks the text as given, because trimming could already have removed a line break at either
    // end from the stored value.
    if (!storable(given)) {
        return QStringLiteral("%1含有不能保存的字符（控制字符或不完整的字符）").arg(column);
    }
    // Blank values end here, so the checks below see only filled ones. A flag of "否" has become
    // empty by now and passes this way.
    if (stored.trimmed().isEmpty()) {
        return rule.required ? QStringLiteral("%1为空").arg(column) : QString();
    }
    if (!rule.choices.isEmpty() && !rule.choices.contains(stored)) {
        return QStringLiteral("%1“%2”不是可选的值（%3）").arg(column, stored, rule.choices.join(u'、'));
    }
    if (rule.characters > 0 && characterCount(stored) > rule.characters) {
        return QStringLiteral("%1超过 %2 个字符").arg(column).arg(rule.characters);
    }
    switch (rule.form) {
        case Form::BirthDate: {
            // Converts the given text again, because a stored value that failed to convert looks
            // like any other text.
            const std::optional<QString> converted = birthDateText(given);
            if (!converted) {
                return QStringLiteral("出生日期“%1”无法识别").arg(given);
            }
            // If the joined text cannot be read back, the null date has year 0, which falls
            // outside the range and is refused.
            const int year = rules::ReadBirthDate(*converted).value_or(QDate()).year();
            return year < kEarliestBirthYear || year > kLatestBirthYear
                       ? QStringLiteral("出生日期“%1”不在 %2 年至 %3 年之间")
                             .arg(given)
                             .arg(kEarliestBirthYear)
                             .arg(kLatestBirthYear)
                       : QString();
        }
        case Form::Date:
            // The stored form must itself be readable: "1980/05/01" is stored as "1980-5-1", which
            // the separated pattern matches again.
            return dateText(stored) ? QString() : QStringLiteral("%1“%2”无法识别").arg(column, given);
        case Form::Flag:
            return stored == store::kMovedOutFlag ? QString()
                                                  : QStringLiteral("是否已迁出“%1”只能是“是”、“否”或空").arg(given);
        case Form::HouseholdNumber:
            return householdNumberForm(stored)
                       ? QString()
                       : QStringLiteral("户号“%1”的形式不对（前缀 1 至 3 个字符、“-”、序号 1 至 10 个字符）")
                             .arg(stored);
        case Form::Text:
            break;
    }
    return {};
}

QString convertedValue(const ColumnRule& rule, const QString& value) {
    switch (rule.form) {
        case Form::BirthDate:
            // Falling back to the value itself keeps the unreadable text for the problem message
            // instead of turning it into a blank.
            return birthDateText(value).value_or(value);
        case Form::Date:
            return dateText(value).value_or(value);
        case Form::Flag:
            return value == QStringLiteral("否") ? QString() : value;
        default:
            return value;
    }
}

}  // namespace

std::optional<QString> birthDateText(const QString& written) {
    const std::optional<QDate> date = writtenDate(written);
    if (!date) {
        return std::nullopt;
    }
    // Only the month is padded: 1 May 1980 is joined from "1980", "05" and "1".
    return rules::JoinBirthDate({QString::number(date->year()),
                                 QStringLiteral("%1").arg(date->month(), 2, 10, QLatin1Char('0')),
                                 QString::number(date->day())});
}

std::optional<QString> dateText(const QString& written) {
    const std::optional<QDate> date = writtenDate(written);
    if (!date) {
        return std::nullopt;
    }
    return QStringLiteral("%1-%2-%3").arg(date->year()).arg(date->month()).arg(date->day());
}

// Cells are taken by position, so matched must follow the order of tableColumns. A short row is
// filled up with empty values, and the result has one value per column.
QStringList storedRow(RegisterTable table, const QStringList& matched) {
    const QStringList columns = store::tableColumns(table);
    const QHash<QString, ColumnRule>& rules = rulesOf(table);
    QStringList stored;
    for (int c = 0; c < columns.size(); ++c) {
        const QString given = matched.value(c);
        const QString value = keptAsGiven(table, columns.at(c)) ? given : given.trimmed();
        // A column missing from the rules gets a default ColumnRule: optional text without a
        // length limit.
        stored << convertedValue(rules.value(columns.at(c)), value);
    }
    return stored;
}

QString valueProblem(RegisterTable table, const QString& column, const QString& given, const QString& stored) {
    // given is the cell before storedRow and stored the value after it; swapping them would check
    // the wrong text.
    return ruleProblem(column, rulesOf(table).value(column), given, stored);
}

}  // namespace huji::import
