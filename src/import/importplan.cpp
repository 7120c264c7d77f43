#include "import/importplan.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <utility>

#include "import/columnmatch.h"
#include "rules/birthdate.h"
#include "rules/idnumber.h"
#include "shell/characterlimit.h"

namespace huji::import {

namespace {

using store::RegisterTable;
using store::importing::foldedKey;
using store::importing::nameInHousehold;

const QString kMovedOut = QStringLiteral("是");
const QString kHead = QStringLiteral("户主");
constexpr int kEarliestBirthYear = 1900;
constexpr int kLatestBirthYear = 2050;
constexpr int kPrefixCharacters = 3;
constexpr int kSerialCharacters = 10;

enum class Form { Text, Date, BirthDate, Flag, HouseholdNumber };

// What the screens let a column hold.
struct ColumnRule {
    int characters = 0;
    bool required = false;
    QStringList choices;
    Form form = Form::Text;
};

ColumnRule text(int characters, bool required) {
    return {characters, required, {}, Form::Text};
}
ColumnRule choice(const QStringList& choices) {
    return {0, true, choices, Form::Text};
}
ColumnRule date(bool required) {
    return {0, required, {}, Form::Date};
}

const QHash<QString, ColumnRule>& rulesOf(RegisterTable table) {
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
    if (!value.isValidUtf16()) {
        return false;
    }
    for (const char32_t c : value.toUcs4()) {
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || (c & 0xfffe) == 0xfffe || (c >= 0xfdd0 && c <= 0xfdef)) {
            return false;
        }
    }
    return true;
}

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
QString valueProblem(const QString& column, const ColumnRule& rule, const QString& given, const QString& stored) {
    if (!storable(given)) {
        return QStringLiteral("%1含有不能保存的字符（控制字符或不完整的字符）").arg(column);
    }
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
            const std::optional<QString> converted = birthDateText(given);
            if (!converted) {
                return QStringLiteral("出生日期“%1”无法识别").arg(given);
            }
            const int year = rules::ReadBirthDate(*converted).value_or(QDate()).year();
            return year < kEarliestBirthYear || year > kLatestBirthYear
                       ? QStringLiteral("出生日期“%1”不在 %2 年至 %3 年之间")
                             .arg(given)
                             .arg(kEarliestBirthYear)
                             .arg(kLatestBirthYear)
                       : QString();
        }
        case Form::Date:
            return dateText(stored) ? QString() : QStringLiteral("%1“%2”无法识别").arg(column, given);
        case Form::Flag:
            return stored == kMovedOut ? QString() : QStringLiteral("是否已迁出“%1”只能是“是”、“否”或空").arg(given);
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
            return birthDateText(value).value_or(value);
        case Form::Date:
            return dateText(value).value_or(value);
        case Form::Flag:
            return value == QStringLiteral("否") ? QString() : value;
        default:
            return value;
    }
}

// The table's columns, made once: every check of every row asks for them.
const QStringList& columnsOf(RegisterTable table) {
    static const QHash<RegisterTable, QStringList> columns = [] {
        QHash<RegisterTable, QStringList> made;
        for (const RegisterTable table : importTables()) {
            made.insert(table, store::tableColumns(table));
        }
        return made;
    }();
    return *columns.find(table);
}

// One row on its way: the stored values by column, and what is wrong with it.
struct Candidate {
    qsizetype row = 0;
    QStringList values;
    QStringList refusals;
    QStringList warnings;
    QString value(RegisterTable table, const QString& column) const {
        return values.value(columnsOf(table).indexOf(column));
    }
    bool accepted() const { return refusals.isEmpty(); }
};

// Each given row is let go once its stored values are made.
QList<Candidate> candidates(TableInput& input) {
    QList<Candidate> rows;
    rows.reserve(input.rows.size());
    const QStringList& columns = columnsOf(input.table);
    const QHash<QString, ColumnRule>& rules = rulesOf(input.table);
    for (qsizetype i = 0; i < input.rows.size(); ++i) {
        const QStringList given = std::exchange(input.rows[i], QStringList());
        Candidate candidate{i + 1, storedRow(input.table, given), {}, {}};
        for (int c = 0; c < columns.size(); ++c) {
            const QString problem =
                valueProblem(columns.at(c), rules.value(columns.at(c)), given.value(c), candidate.values.at(c));
            if (!problem.isEmpty()) {
                candidate.refusals << problem;
            }
        }
        rows << std::move(candidate);
    }
    input.rows.clear();
    return rows;
}

// Every row whose key another row of the file shares, with the rows that share it.
template <typename KeyOf>
void refuseRepeatedKeys(QList<Candidate>& rows, const QString& what, KeyOf keyOf) {
    QHash<QString, QList<qsizetype>> rowsOfKey;
    for (const Candidate& row : rows) {
        const QString key = keyOf(row);
        if (!key.isEmpty()) {
            rowsOfKey[key] << row.row;
        }
    }
    for (Candidate& row : rows) {
        const QList<qsizetype> same = rowsOfKey.value(keyOf(row));
        if (same.size() > 1) {
            QStringList numbers;
            for (const qsizetype other : same) {
                numbers << QString::number(other);
            }
            row.refusals << QStringLiteral("%1在文件中重复（第 %2 行）").arg(what, numbers.join(u'、'));
        }
    }
}

class Planner {
  public:
    Planner(QList<TableInput>& inputs, const store::importing::RegisterKeys& keys) : keys_(keys) {
        for (TableInput& input : inputs) {
            rows_[input.table] += candidates(input);
        }
    }

    Plan plan() {
        checkHouseholds();
        checkPersons();
        refuseHouseholdsWithoutHead();
        checkMovedOutHouseholds();
        checkMovedOutPersons();
        Plan plan;
        for (const RegisterTable table : importTables()) {
            collect(table, plan);
        }
        return plan;
    }

  private:
    static QString key(const Candidate& row, RegisterTable table, const QString& column) {
        return foldedKey(row.value(table, column));
    }

    void checkHouseholds() {
        QList<Candidate>& households = rows_[RegisterTable::Households];
        refuseRepeatedKeys(households, QStringLiteral("户号"), [](const Candidate& row) {
            return key(row, RegisterTable::Households, QStringLiteral("户号"));
        });
        for (Candidate& household : households) {
            if (keys_.householdNumbers.contains(key(household, RegisterTable::Households, QStringLiteral("户号")))) {
                household.refusals << QStringLiteral("户号已在户籍中");
            }
        }
    }

    // The file's households that pass so far, by folded number, with whether they have moved out.
    QHash<QString, bool> acceptedHouseholds() const {
        QHash<QString, bool> accepted;
        for (const Candidate& household : rows_.value(RegisterTable::Households)) {
            if (household.accepted()) {
                accepted.insert(key(household, RegisterTable::Households, QStringLiteral("户号")),
                                household.value(RegisterTable::Households, QStringLiteral("是否已迁出")) == kMovedOut);
            }
        }
        return accepted;
    }

    void checkPersons() {
        constexpr RegisterTable kPersons = RegisterTable::Persons;
        QList<Candidate>& persons = rows_[kPersons];
        refuseRepeatedKeys(persons, QStringLiteral("身份证号"),
                           [](const Candidate& row) { return key(row, kPersons, QStringLiteral("身份证号")); });
        refuseRepeatedKeys(persons, QStringLiteral("同一户中的姓名"), [](const Candidate& row) {
            return nameInHousehold(row.value(kPersons, QStringLiteral("户号")),
                                   row.value(kPersons, QStringLiteral("姓名")));
        });
        const QHash<QString, bool> households = acceptedHouseholds();
        const QSet<QString> householdsInFile = householdNumbersInFile();
        QHash<QString, int> heads;
        for (const Candidate& person : persons) {
            if (person.value(kPersons, QStringLiteral("与户主关系")) == kHead) {
                ++heads[key(person, kPersons, QStringLiteral("户号"))];
            }
        }
        for (Candidate& person : persons) {
            const QString number = key(person, kPersons, QStringLiteral("户号"));
            const bool head = person.value(kPersons, QStringLiteral("与户主关系")) == kHead;
            if (keys_.idNumbers.contains(key(person, kPersons, QStringLiteral("身份证号")))) {
                person.refusals << QStringLiteral("身份证号已在户籍中");
            }
            if (keys_.namesInHouseholds.contains(nameInHousehold(person.value(kPersons, QStringLiteral("户号")),
                                                                 person.value(kPersons, QStringLiteral("姓名"))))) {
                person.refusals << QStringLiteral("此户中已有同名的人");
            }
            if (keys_.householdNumbers.contains(number)) {
                if (keys_.movedOutHouseholdNumbers.contains(number)) {
                    person.refusals << QStringLiteral("户号所指的户已迁出");
                }
                if (head && keys_.householdsWithHead.contains(number)) {
                    person.refusals << QStringLiteral("此户在户籍中已有户主");
                }
            } else if (!households.contains(number)) {
                person.refusals << (householdsInFile.contains(number)
                                        ? QStringLiteral("所属的户不能导入")
                                        : QStringLiteral("户号所指的户既不在户籍中也不在文件中"));
            } else if (households.value(number)) {
                person.refusals << QStringLiteral("户号所指的户已迁出");
            }
            if (head && heads.value(number) > 1) {
                person.refusals << QStringLiteral("此户在文件中有 %1 个户主").arg(heads.value(number));
            }
            person.warnings << rules::IdNumberProblems(person.value(kPersons, QStringLiteral("身份证号")),
                                                       person.value(kPersons, QStringLiteral("出生日期")),
                                                       person.value(kPersons, QStringLiteral("性别")));
        }
    }

    // Looked up once per person: a file of households that all fail would otherwise be scanned for each.
    QSet<QString> householdNumbersInFile() const {
        QSet<QString> numbers;
        for (const Candidate& row : rows_.value(RegisterTable::Households)) {
            numbers.insert(key(row, RegisterTable::Households, QStringLiteral("户号")));
        }
        return numbers;
    }

    // A household that is still registered has its head; the persons of one refused go with it.
    void refuseHouseholdsWithoutHead() {
        QSet<QString> withHead;
        for (const Candidate& person : rows_.value(RegisterTable::Persons)) {
            if (person.accepted() && person.value(RegisterTable::Persons, QStringLiteral("与户主关系")) == kHead) {
                withHead.insert(key(person, RegisterTable::Persons, QStringLiteral("户号")));
            }
        }
        QSet<QString> refused;
        for (Candidate& household : rows_[RegisterTable::Households]) {
            const QString number = key(household, RegisterTable::Households, QStringLiteral("户号"));
            const bool movedOut = household.value(RegisterTable::Households, QStringLiteral("是否已迁出")) == kMovedOut;
            if (household.accepted() && !movedOut && !withHead.contains(number)) {
                household.refusals << QStringLiteral("此户没有户主（文件中没有与户主关系为“户主”的人）");
            }
            if (!household.accepted()) {
                refused.insert(number);
            }
        }
        for (Candidate& person : rows_[RegisterTable::Persons]) {
            if (person.accepted() && refused.contains(key(person, RegisterTable::Persons, QStringLiteral("户号"))) &&
                !keys_.householdNumbers.contains(key(person, RegisterTable::Persons, QStringLiteral("户号")))) {
                person.refusals << QStringLiteral("所属的户不能导入");
            }
        }
    }

    void checkMovedOutHouseholds() {
        constexpr RegisterTable kTable = RegisterTable::MovedOutHouseholds;
        QList<Candidate>& rows = rows_[kTable];
        refuseRepeatedKeys(rows, QStringLiteral("户号"),
                           [](const Candidate& row) { return key(row, kTable, QStringLiteral("户号")); });
        const QHash<QString, bool> households = acceptedHouseholds();
        for (Candidate& row : rows) {
            const QString number = key(row, kTable, QStringLiteral("户号"));
            if (keys_.movedOutHouseholdRows.contains(number)) {
                row.refusals << QStringLiteral("此户的迁出记录已在户籍中");
            }
            if (!households.contains(number) && !keys_.householdNumbers.contains(number)) {
                row.refusals << QStringLiteral("户号所指的户既不在户籍中也不在文件中（或不能导入）");
            }
        }
    }

    void checkMovedOutPersons() {
        constexpr RegisterTable kTable = RegisterTable::MovedOutPersons;
        QList<Candidate>& rows = rows_[kTable];
        refuseRepeatedKeys(rows, QStringLiteral("身份证号"),
                           [](const Candidate& row) { return key(row, kTable, QStringLiteral("身份证号")); });
        QSet<QString> persons;
        for (const Candidate& person : rows_.value(RegisterTable::Persons)) {
            if (person.accepted()) {
                persons.insert(key(person, RegisterTable::Persons, QStringLiteral("身份证号")));
            }
        }
        const QHash<QString, bool> households = acceptedHouseholds();
        for (Candidate& row : rows) {
            const QString id = key(row, kTable, QStringLiteral("身份证号"));
            const QString number = key(row, kTable, QStringLiteral("户号"));
            if (keys_.movedOutPersonRows.contains(id)) {
                row.refusals << QStringLiteral("此人的迁出记录已在户籍中");
            }
            // A household that moved out as a whole keeps its members' move-outs without their rows.
            const bool householdKnown = households.contains(number) || keys_.householdNumbers.contains(number);
            if (!persons.contains(id) && !keys_.idNumbers.contains(id) && !householdKnown) {
                row.refusals << QStringLiteral("身份证号所指的人既不在户籍中也不在文件中（或不能导入）");
            }
        }
    }

    // The rows that pass go into the batch, and the checks' copies of them go.
    void collect(RegisterTable table, Plan& plan) {
        const QString name = store::tableName(table);
        const QString keyColumn = table == RegisterTable::Households || table == RegisterTable::MovedOutHouseholds
                                      ? QStringLiteral("户号")
                                      : QStringLiteral("身份证号");
        QList<Candidate> rows = rows_.take(table);
        reserve(table, rows.size(), plan.batch);
        for (Candidate& row : rows) {
            ++plan.rows;
            const QString shownKey = row.value(table, keyColumn);
            if (!row.accepted()) {
                ++plan.refusedRows;
                plan.problems << Problem{name, row.row, shownKey, true, row.refusals.join(QStringLiteral("；"))};
                continue;
            }
            if (!row.warnings.isEmpty()) {
                plan.problems << Problem{name, row.row, shownKey, false, row.warnings.join(QStringLiteral("；"))};
            }
            add(table, std::exchange(row.values, QStringList()), plan.batch);
        }
    }

    // The batch holds a whole office's rows: room for them at once, without a growing list's slack.
    static void reserve(RegisterTable table, qsizetype rows, store::importing::Batch& batch) {
        switch (table) {
            case RegisterTable::Households:
                batch.households.reserve(rows);
                break;
            case RegisterTable::Persons:
                batch.persons.reserve(rows);
                break;
            case RegisterTable::MovedOutHouseholds:
                batch.movedOutHouseholds.reserve(rows);
                break;
            default:
                batch.movedOutPersons.reserve(rows);
                break;
        }
    }

    static void add(RegisterTable table, const QStringList& v, store::importing::Batch& batch) {
        switch (table) {
            case RegisterTable::Households:
                batch.households.append({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7] == kMovedOut});
                break;
            case RegisterTable::Persons:
                batch.persons.append({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                                      v[13], v[14], v[15] == kMovedOut});
                break;
            case RegisterTable::MovedOutHouseholds:
                batch.movedOutHouseholds.append({v[0], v[1], v[2], v[3]});
                break;
            default:
                batch.movedOutPersons.append({v[0], v[1], v[2], v[3], v[4]});
                break;
        }
    }

    const store::importing::RegisterKeys& keys_;
    QHash<RegisterTable, QList<Candidate>> rows_;
};

QString csvCell(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

std::optional<QString> birthDateText(const QString& written) {
    const std::optional<QDate> date = writtenDate(written);
    if (!date) {
        return std::nullopt;
    }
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

QStringList storedRow(RegisterTable table, const QStringList& matched) {
    const QStringList columns = store::tableColumns(table);
    const QHash<QString, ColumnRule>& rules = rulesOf(table);
    QStringList stored;
    for (int c = 0; c < columns.size(); ++c) {
        const QString given = matched.value(c);
        const QString value = keptAsGiven(table, columns.at(c)) ? given : given.trimmed();
        stored << convertedValue(rules.value(columns.at(c)), value);
    }
    return stored;
}

Plan planImport(QList<TableInput> inputs, const store::importing::RegisterKeys& keys) {
    return Planner(inputs, keys).plan();
}

QByteArray problemsCsv(const QList<Problem>& problems) {
    QString csv = QStringLiteral("表,行,户号或身份证号,处理,原因\r\n");
    for (const Problem& problem : problems) {
        csv += QStringList{csvCell(problem.table), QString::number(problem.row), csvCell(problem.key),
                           problem.refused ? QStringLiteral("拒绝") : QStringLiteral("警告"), csvCell(problem.reason)}
                   .join(u',') +
               QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xef\xbb\xbf") + csv.toUtf8();
}

}  // namespace huji::import
