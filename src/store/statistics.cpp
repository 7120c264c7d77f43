/*
 * Counts the register's persons and households with grouping queries, by personal detail,
 * household category or date, so that the database does the adding up and only one row per group
 * is read. Each counting function runs one statement on the caller's connection and hands the
 * result to readCounts(). The indexes listed at the end are matched to these statements, so a
 * change to a grouping's columns concerns its index as well.
 */
#include "store/statistics.h"

#include <QSqlQuery>

namespace huji::store::statistics {

namespace {

// The text in 是否已迁出 that marks a row as moved out; it is bound as a parameter, not written into
// the statements.
const QString kMovedOut = QStringLiteral("是");

// The result goes into the statement as an identifier, which cannot be bound as a parameter, so it
// comes only from these fixed names.
QString columnName(PersonColumn column) {
    switch (column) {
        case PersonColumn::Sex:
            return QStringLiteral("性别");
        case PersonColumn::EthnicGroup:
            return QStringLiteral("民族");
        case PersonColumn::Education:
            return QStringLiteral("文化程度");
        case PersonColumn::MaritalStatus:
            return QStringLiteral("婚姻状况");
    }
    return {};
}

// The grouping statement for each kind of date; only names of tables and columns are put into it.
QString moveDatesStatement(MoveDates dates) {
    // PersonMoveIns gives "SELECT 迁入日期, COUNT(*) FROM 人口表 WHERE 迁入日期 > ? GROUP BY 迁入日期"; the
    // question mark stays for moveDates() to bind.
    const auto grouped = [](const QString& table, const QString& column) {
        return QStringLiteral("SELECT %2, COUNT(*) FROM %1 WHERE %2 > ? GROUP BY %2").arg(table, column);
    };
    switch (dates) {
        case MoveDates::PersonMoveIns:
            return grouped(QStringLiteral("人口表"), QStringLiteral("迁入日期"));
        case MoveDates::HouseholdMoveIns:
            return grouped(QStringLiteral("户口表"), QStringLiteral("迁入日期"));
        case MoveDates::PersonMoveOuts:
            return grouped(QStringLiteral("人迁出表"), QStringLiteral("迁出日期"));
        case MoveDates::HouseholdMoveOuts:
            return grouped(QStringLiteral("户迁出表"), QStringLiteral("迁出日期"));
        case MoveDates::HouseholdRegistrations:
            return grouped(QStringLiteral("户口表"), QStringLiteral("登记日期"));
    }
    return {};
}

// Reads rows of (value, count) or (value, second, count).
Counts readCounts(QSqlQuery query, bool pairs) {
    Counts counts;
    while (query.next()) {
        ValueCount row;
        // A NULL becomes an empty string here, while SQL groups NULL and '' apart, so a column
        // holding both gives two rows with an empty value.
        row.value = query.value(0).toString();
        if (pairs) {
            row.second = query.value(1).toString();
        }
        // The caller's flag must agree with its SELECT: the count is in column 2 behind a pair and
        // in column 1 otherwise.
        row.count = query.value(pairs ? 2 : 1).toLongLong();
        counts << row;
    }
    return counts;
}

}  // namespace

// IS DISTINCT FROM treats NULL as an ordinary value, so a person whose mark was never filled in is
// counted as present; with <> that row would drop out.
Counts personsBy(Connection& db, PersonColumn column) {
    const QString name = columnName(column);
    return readCounts(
        db.run(
            QStringLiteral("SELECT %1, COUNT(*) FROM 人口表 WHERE 是否已迁出 IS DISTINCT FROM ? GROUP BY %1").arg(name),
            {kMovedOut}),
        false);
}

// Gives one row per date and sex: two women and one man born on the same day come back as two
// rows, with counts 2 and 1.
Counts personsByBirthDateAndSex(Connection& db) {
    return readCounts(
        db.run(QStringLiteral("SELECT 出生日期, 性别, COUNT(*) FROM 人口表 WHERE 是否已迁出 IS DISTINCT FROM ? "
                              "GROUP BY 出生日期, 性别"),
               {kMovedOut}),
        true);
}

Counts householdsByCategory(Connection& db) {
    return readCounts(
        db.run(QStringLiteral("SELECT 户别, COUNT(*) FROM 户口表 WHERE 是否已迁出 IS DISTINCT FROM ? GROUP BY 户别"),
               {kMovedOut}),
        false);
}

// 是否已迁出 is not looked at here, so a person who came and later left still counts among the move-ins
// while the row stays in 人口表.
Counts moveDates(Connection& db, MoveDates dates) {
    // "> ''" leaves out the rows without a date and lets the index skip them.
    return readCounts(db.run(moveDatesStatement(dates), {QStringLiteral("")}), false);
}

// The grouped column stands first, so the rows of a group lie together in the index; 是否已迁出 comes
// last, where it is only needed for the filter.
const QStringList& indexStatements() {
    // Each index holds every column its grouping reads, so the grouping never visits the table.
    static const QStringList statements = {
        QStringLiteral("CREATE INDEX 人口表_性别 ON 人口表 (性别, 是否已迁出)"),
        QStringLiteral("CREATE INDEX 人口表_民族 ON 人口表 (民族, 是否已迁出)"),
        QStringLiteral("CREATE INDEX 人口表_文化程度 ON 人口表 (文化程度, 是否已迁出)"),
        QStringLiteral("CREATE INDEX 人口表_婚姻状况 ON 人口表 (婚姻状况, 是否已迁出)"),
        QStringLiteral("CREATE INDEX 人口表_出生日期 ON 人口表 (出生日期, 性别, 是否已迁出)"),
        QStringLiteral("CREATE INDEX 人口表_迁入日期 ON 人口表 (迁入日期)"),
        QStringLiteral("CREATE INDEX 户口表_户别 ON 户口表 (户别, 是否已迁出)"),
        QStringLiteral("CREATE INDEX 户口表_迁入日期 ON 户口表 (迁入日期)"),
        QStringLiteral("CREATE INDEX 户口表_登记日期 ON 户口表 (登记日期)"),
        QStringLiteral("CREATE INDEX 人迁出表_迁出日期 ON 人迁出表 (迁出日期)"),
        QStringLiteral("CREATE INDEX 户迁出表_迁出日期 ON 户迁出表 (迁出日期)"),
    };
    return statements;
}

}  // namespace huji::store::statistics
