/*
 * Sorts the rows of the given tables into a batch of records to write and a list of problems,
 * working on the register's keys as passed in, without a query of its own. Each row becomes a
 * Candidate that gathers refusals and warnings. Planner runs its checks in a fixed order over
 * these shared candidates, because later checks ask which households and persons are still
 * accepted. At the end the candidates are drained into the Plan, and problemsCsv can turn its
 * problems into a file.
 */
#include "import/importplan.h"

#include <QHash>
#include <QSet>
#include <utility>

#include "import/columnmatch.h"
#include "rules/idnumber.h"
#include "store/columns.h"

namespace huji::import {

namespace {

using store::RegisterTable;
using store::importing::foldedKey;
using store::importing::nameInHousehold;

using store::kMovedOutFlag;
const QString kHead = QStringLiteral("户主");

// The table's columns, made once: every check of every row asks for them.
const QStringList& columnsOf(RegisterTable table) {
    // A function-local static is built on the first call, and the reference returned stays valid
    // for the rest of the run.
    static const QHash<RegisterTable, QStringList> columns = [] {
        QHash<RegisterTable, QStringList> made;
        for (const RegisterTable table : importTables()) {
            made.insert(table, store::tableColumns(table));
        }
        return made;
    }();
    // The lookup is not checked, so the table must be one of importTables().
    return *columns.find(table);
}

// One row on its way: the stored values by column, and what is wrong with it.
struct Candidate {
    // Position among the input's rows, counted from 1, as the messages show it.
    qsizetype row = 0;
    QStringList values;
    QStringList refusals;
    // Warnings are reported but do not keep the row out; a single refusal does.
    QStringList warnings;
    // An unknown column gives index -1, for which QList::value returns an empty string. A misspelt
    // column name therefore reads as an empty cell and raises no error.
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
    for (qsizetype i = 0; i < input.rows.size(); ++i) {
        const QStringList given = std::exchange(input.rows[i], QStringList());
        Candidate candidate{i + 1, storedRow(input.table, given), {}, {}};
        for (int c = 0; c < columns.size(); ++c) {
            // Sees the cell both as given and as stored, so it can object to a text that the
            // conversion changed or lost. A given row may be shorter than the table, hence
            // value(c); storedRow must yield a value for every column, hence at(c).
            const QString problem = valueProblem(input.table, columns.at(c), given.value(c), candidate.values.at(c));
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
        // An empty key is not a duplicate of another empty key. Such rows are not recorded, so the
        // second pass finds an empty list for them.
        if (!key.isEmpty()) {
            rowsOfKey[key] << row.row;
        }
    }
    for (Candidate& row : rows) {
        const QList<qsizetype> same = rowsOfKey.value(keyOf(row));
        // All rows sharing the key are refused, the first included, since nothing tells which is
        // right. If rows 2 and 5 share a number, both get a refusal that lists 2 and 5.
        if (same.size() > 1) {
            QStringList numbers;
            for (const qsizetype other : same) {
                numbers << QString::number(other);
            }
            row.refusals << QStringLiteral("%1在文件中重复（第 %2 行）").arg(what, numbers.join(u'、'));
        }
    }
}

// Holds the candidates by table while the checks add refusals to them in place. It serves for one
// plan: collect takes the rows out.
class Planner {
  public:
    // Empties the inputs as it goes. Inputs for the same table are joined into one list, so
    // duplicates between them are found as well.
    Planner(QList<TableInput>& inputs, const store::importing::RegisterKeys& keys) : keys_(keys) {
        for (TableInput& input : inputs) {
            rows_[input.table] += candidates(input);
        }
    }

    // The order matters. Persons are judged by the households accepted so far, heads by the
    // persons accepted, and the move-out records by what is left of both; collecting comes last
    // because it removes the rows. No second round is needed: the persons refused along with a
    // household belong to one that is already refused.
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
    // Folds the file's value, so the register's key sets must hold keys folded by the same rule
    // for the lookups to match.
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
                accepted.insert(
                    key(household, RegisterTable::Households, QStringLiteral("户号")),
                    household.value(RegisterTable::Households, QStringLiteral("是否已迁出")) == kMovedOutFlag);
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
        // Taken before the check for heads, so a household without a head still counts as accepted
        // here. refuseHouseholdsWithoutHead later refuses its persons too.
        const QHash<QString, bool> households = acceptedHouseholds();
        const QSet<QString> householdsInFile = householdNumbersInFile();
        // Counts the heads among all persons of the file, refused ones included. If a household
        // has two heads and one of them is refused for a bad value, the count is still 2 and both
        // are refused for it.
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
            // The register goes before the file. When a number stands in both, the file's
            // household is refused as a duplicate, but its persons are judged as joining the
            // registered household: it must not have moved out, and a further head is refused.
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
            // Doubts about the identity number are warnings, so a person with an odd number can
            // still be imported.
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
        // Heads count only if accepted: a household whose one head was refused is treated as
        // having none. A household marked as moved out needs no head.
        QSet<QString> withHead;
        for (const Candidate& person : rows_.value(RegisterTable::Persons)) {
            if (person.accepted() && person.value(RegisterTable::Persons, QStringLiteral("与户主关系")) == kHead) {
                withHead.insert(key(person, RegisterTable::Persons, QStringLiteral("户号")));
            }
        }
        QSet<QString> refused;
        for (Candidate& household : rows_[RegisterTable::Households]) {
            const QString number = key(household, RegisterTable::Households, QStringLiteral("户号"));
            const bool movedOut =
                household.value(RegisterTable::Households, QStringLiteral("是否已迁出")) == kMovedOutFlag;
            if (household.accepted() && !movedOut && !withHead.contains(number)) {
                household.refusals << QStringLiteral("此户没有户主（文件中没有与户主关系为“户主”的人）");
            }
            // Gathers households refused now as well as those refused by earlier checks, since the
            // persons of both must go.
            if (!household.accepted()) {
                refused.insert(number);
            }
        }
        for (Candidate& person : rows_[RegisterTable::Persons]) {
            // Persons whose number is in the register stay, even though the file's row for that
            // household was refused: they join the registered household. Without this condition, a
            // file repeating a known household could not add a person to it.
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
        // Computed afresh, because refuseHouseholdsWithoutHead may have refused households that
        // checkPersons still saw as accepted.
        const QHash<QString, bool> households = acceptedHouseholds();
        for (Candidate& row : rows) {
            const QString number = key(row, kTable, QStringLiteral("户号"));
            if (keys_.movedOutHouseholdRows.contains(number)) {
                row.refusals << QStringLiteral("此户的迁出记录已在户籍中");
            }
            // The record must point to a household that exists or is about to: one accepted from
            // the file, or one in the register.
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
        // Just the accepted persons, so a move-out record cannot lean on a person who will not be
        // written.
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
            // Any one of the three is enough. A record with an unknown identity number passes if
            // its household is known, and one with an unknown household passes if the person is.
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
        // The room is for all rows, refused ones too, so it is an upper bound and the list does
        // not have to grow.
        reserve(table, rows.size(), plan.batch);
        for (Candidate& row : rows) {
            ++plan.rows;
            const QString shownKey = row.value(table, keyColumn);
            // A refused row gives one problem with its refusals joined, and its warnings are left
            // out. A row with two refusals and a warning thus yields a single refused entry with
            // two reasons.
            if (!row.accepted()) {
                ++plan.refusedRows;
                plan.problems << Problem{name, row.row, shownKey, true, row.refusals.join(QStringLiteral("；"))};
                continue;
            }
            if (!row.warnings.isEmpty()) {
                plan.problems << Problem{name, row.row, shownKey, false, row.warnings.join(QStringLiteral("；"))};
            }
            // The values leave the candidate here and are freed after the record is made. The key
            // shown in problems had to be read before this.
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
            // The default stands for MovedOutPersons, here and in add. A new table would land
            // among those records without a sign, so it needs a case of its own in both.
            default:
                batch.movedOutPersons.reserve(rows);
                break;
        }
    }

    // The stored values are in the table's order, which its record's column table shares.
    static void add(RegisterTable table, const QStringList& values, store::importing::Batch& batch) {
        switch (table) {
            case RegisterTable::Households:
                batch.households.append(store::columns::households().read(values));
                break;
            case RegisterTable::Persons:
                batch.persons.append(store::columns::persons().read(values));
                break;
            case RegisterTable::MovedOutHouseholds:
                batch.movedOutHouseholds.append(store::columns::movedOutHouseholds().read(values));
                break;
            default:
                batch.movedOutPersons.append(store::columns::movedOutPersons().read(values));
                break;
        }
    }

    // A reference, so the keys must outlive the planner. planImport meets this by using the
    // planner within a single statement.
    const store::importing::RegisterKeys& keys_;
    QHash<RegisterTable, QList<Candidate>> rows_;
};

// Quotes a cell only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b,c becomes "a""b,c". Other cells stay as they are.
QString csvCell(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

// Takes the inputs by value because the planner empties them; a caller that moves its list in
// avoids holding the rows twice.
Plan planImport(QList<TableInput> inputs, const store::importing::RegisterKeys& keys) {
    return Planner(inputs, keys).plan();
}

QByteArray problemsCsv(const QList<Problem>& problems) {
    QString csv = QStringLiteral("表,行,户号或身份证号,处理,原因\r\n");
    for (const Problem& problem : problems) {
        // The row number and the verdict skip csvCell, as digits and these fixed words hold
        // nothing to quote.
        csv += QStringList{csvCell(problem.table), QString::number(problem.row), csvCell(problem.key),
                           problem.refused ? QStringLiteral("拒绝") : QStringLiteral("警告"), csvCell(problem.reason)}
                   .join(u',') +
               QStringLiteral("\r\n");
    }
    // The byte-order mark lets spreadsheet programs recognise the file as UTF-8, without which the
    // Chinese text may be shown garbled.
    return QByteArrayLiteral("\xef\xbb\xbf") + csv.toUtf8();
}

}  // namespace huji::import
