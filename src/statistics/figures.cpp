/*
 * Turns counts per distinct register value into the tables and charts of the statistics.
 * readRegisterCounts reads the database once; the figure functions then work from its result
 * alone, so another year's moves can be worked out without reading again. Each figure lists its
 * charted rows first and fixes their number before the total and any unreadable dates are added
 * behind them. Which rows go into a total depends on the moment sumOf is called.
 */
#include "statistics/figures.h"

#include <QHash>
#include <algorithm>
#include <utility>

#include "rules/birthdate.h"

namespace huji::statistics {

namespace {

using store::statistics::Counts;
using store::statistics::ValueCount;

constexpr int kMonths = 12;
const QString kMale = QStringLiteral("男");
const QString kFemale = QStringLiteral("女");
const QString kNotGiven = QStringLiteral("（未填）");

// Every row needs at least `columns` counts. No rows give a total of zeros.
FigureRow sumOf(const QString& label, const QList<FigureRow>& rows, qsizetype columns) {
    FigureRow total{label, QList<qint64>(columns, 0)};
    for (const FigureRow& row : rows) {
        for (qsizetype column = 0; column < columns; ++column) {
            total.counts[column] += row.counts[column];
        }
    }
    return total;
}

// Within one year of the register the same date text comes back once, so this reads a few hundred texts.
void countByMonth(const Counts& dates, int year, QList<FigureRow>& months, FigureRow& unreadable, int column) {
    // A readable date of another year is dropped, while an unreadable one counts whatever the
    // year, since its year cannot be told. For 2026, "2026-1-5" goes to months[0]; `months` must
    // hold twelve rows, January first.
    for (const ValueCount& date : dates) {
        const std::optional<QDate> read = readDateText(date.value);
        if (!read) {
            unreadable.counts[column] += date.count;
        } else if (read->year() == year) {
            months[read->month() - 1].counts[column] += date.count;
        }
    }
}

}  // namespace

// Counts go in as numbers, without the separators of countText, and the rows after the charted
// ones are included.
tableexport::Table Figure::table() const {
    tableexport::Table result{caption, headings, {}};
    for (const FigureRow& row : rows) {
        QVariantList cells{row.label};
        for (const qint64 count : row.counts) {
            cells << count;
        }
        result.rows << cells;
    }
    return result;
}

RegisterCounts readRegisterCounts(const std::function<void(int, int)>& step) {
    using store::statistics::PersonColumn;
    store::Connection db = store::OpenDatabase();
    RegisterCounts counts;
    // Each entry is one grouping and one step of progress; the number of steps follows from the
    // list, at present 11. The index into moves and into kMoveColumns must stay the same, because
    // moveFigure takes its columns from that position.
    const std::function<void()> readings[] = {
        [&] { counts.sex = store::statistics::personsBy(db, PersonColumn::Sex); },
        [&] { counts.ethnicGroup = store::statistics::personsBy(db, PersonColumn::EthnicGroup); },
        [&] { counts.education = store::statistics::personsBy(db, PersonColumn::Education); },
        [&] { counts.maritalStatus = store::statistics::personsBy(db, PersonColumn::MaritalStatus); },
        [&] { counts.birthDateAndSex = store::statistics::personsByBirthDateAndSex(db); },
        [&] { counts.householdCategory = store::statistics::householdsByCategory(db); },
        [&] { counts.moves[0] = store::statistics::moveDates(db, kMoveColumns[0]); },
        [&] { counts.moves[1] = store::statistics::moveDates(db, kMoveColumns[1]); },
        [&] { counts.moves[2] = store::statistics::moveDates(db, kMoveColumns[2]); },
        [&] { counts.moves[3] = store::statistics::moveDates(db, kMoveColumns[3]); },
        [&] { counts.moves[4] = store::statistics::moveDates(db, kMoveColumns[4]); },
    };
    const int steps = static_cast<int>(std::size(readings));
    for (int done = 0; done < steps; ++done) {
        readings[done]();
        // The default `step` is an empty function, and calling that would throw.
        if (step) {
            step(done + 1, steps);
        }
    }
    return counts;
}

std::optional<QDate> readBirthDate(const QString& text) {
    return rules::ReadBirthDate(text);
}

std::optional<QDate> readDateText(const QString& text) {
    return rules::readDateText(text);
}

std::optional<int> ageOn(const QString& birthDate, const QDate& today) {
    const std::optional<QDate> born = readBirthDate(birthDate);
    // A birth date after today gives no age either, so ageFigure puts it in the row of unreadable
    // dates.
    if (!born || *born > today) {
        return std::nullopt;
    }
    // The difference in years is one too high until this year's birthday. Born on 2000-2-29, a
    // person is 26 - 1 = 25 on 2026-2-28 and 26 on 2026-3-1.
    int age = today.year() - born->year();
    // Comparing month and day as numbers puts the birthday of 29 February on 1 March in other years.
    if (std::pair(today.month(), today.day()) < std::pair(born->month(), born->day())) {
        --age;
    }
    return age;
}

// upper_bound counts the group starts not above the age: 6 gives 0, 7 and 17 give 1, 80 gives 5.
// The starts must stay ascending and in step with the labels in kAgeGroups, which has one entry
// more than there are starts.
int ageGroupOf(int age) {
    static constexpr int kGroupStarts[] = {7, 18, 35, 60, 80};
    return static_cast<int>(std::upper_bound(std::begin(kGroupStarts), std::end(kGroupStarts), age) -
                            std::begin(kGroupStarts));
}

// With 男 and 女 as usual choices and counts of 男 5, X 3 and an empty value 2, the rows are 男 5, 女
// 0, X 3, （未填） 2 and 合计 10, the first four of them charted. A usual choice must not be listed
// twice, or its count would enter the total twice.
Figure categoryFigure(const QString& caption, const QString& heading, const Counts& counts,
                      const QStringList& usualChoices) {
    QHash<QString, qint64> byLabel;
    for (const ValueCount& value : counts) {
        // Adding instead of assigning matters: an empty value and one that already reads （未填）
        // share a label.
        byLabel[value.value.isEmpty() ? kNotGiven : value.value] += value.count;
    }
    QStringList labels = usualChoices;
    QStringList others;
    // QHash gives its keys in no fixed order, so without the sort below the rows could change
    // places between runs.
    for (auto it = byLabel.cbegin(); it != byLabel.cend(); ++it) {
        if (!usualChoices.contains(it.key())) {
            others << it.key();
        }
    }
    // Other values by how many hold them, the most first; ties in a fixed order.
    std::sort(others.begin(), others.end(), [&](const QString& a, const QString& b) {
        return byLabel[a] != byLabel[b] ? byLabel[a] > byLabel[b] : a < b;
    });
    labels << others;
    Figure figure{caption, {heading, QStringLiteral("数量")}, {}, static_cast<int>(labels.size())};
    for (const QString& label : labels) {
        // value() gives 0 for a usual choice that nobody holds, so its row still appears.
        figure.rows << FigureRow{label, {byLabel.value(label)}};
    }
    figure.rows << sumOf(kTotal, figure.rows, 1);
    return figure;
}

Figure ageFigure(const Counts& birthDateAndSex, const QDate& today) {
    // Columns: 男, 女, 合计; a sex other than these counts in the total only.
    QList<FigureRow> groups;
    for (const QString& group : kAgeGroups) {
        groups << FigureRow{group, {0, 0, 0}};
    }
    FigureRow unreadable{QStringLiteral("出生日期无法识别"), {0, 0, 0}};
    for (const ValueCount& value : birthDateAndSex) {
        // Here `value` is the birth date text and `second` the sex.
        const std::optional<int> age = ageOn(value.value, today);
        FigureRow& row = age ? groups[ageGroupOf(*age)] : unreadable;
        if (value.second == kMale) {
            row.counts[0] += value.count;
        } else if (value.second == kFemale) {
            row.counts[1] += value.count;
        }
        // The third column takes everyone, so it can exceed 男 and 女 together.
        row.counts[2] += value.count;
    }
    Figure figure{QStringLiteral("年龄"),
                  {QStringLiteral("年龄组"), kMale, kFemale, kTotal},
                  groups,
                  static_cast<int>(groups.size()),
                  Figure::Chart::Pyramid};
    // Added before the total is summed, so 合计 covers everyone counted, with or without a usable
    // birth date.
    figure.rows << unreadable;
    figure.rows << sumOf(kTotal, figure.rows, 3);
    return figure;
}

// The position in `moves` is also the count's column, so the headings after the first must keep
// the order of kMoveColumns.
Figure moveFigure(const std::array<Counts, 5>& moves, int year) {
    const qsizetype columns = static_cast<qsizetype>(moves.size());
    QList<FigureRow> months;
    for (int month = 1; month <= kMonths; ++month) {
        months << FigureRow{QStringLiteral("%1月").arg(month), QList<qint64>(columns, 0)};
    }
    FigureRow unreadable{QStringLiteral("日期无法识别（不分年份）"), QList<qint64>(columns, 0)};
    for (int column = 0; column < columns; ++column) {
        countByMonth(moves[column], year, months, unreadable, column);
    }
    Figure figure{QStringLiteral("迁入迁出"),
                  {QStringLiteral("%1年").arg(year), QStringLiteral("迁入人口"), QStringLiteral("迁入户"),
                   QStringLiteral("迁出人口"), QStringLiteral("迁出户"), QStringLiteral("登记户")},
                  months,
                  kMonths,
                  Figure::Chart::Lines};
    // Only the months are summed. The unreadable dates belong to no known year, and would
    // otherwise be added to the total of every year chosen.
    figure.rows << sumOf(kTotal, months, columns);
    figure.rows << unreadable;
    return figure;
}

QList<int> moveYears(const std::array<Counts, 5>& moves) {
    QList<int> years;
    for (const Counts& dates : moves) {
        for (const ValueCount& date : dates) {
            // Unreadable dates add no year, and the check against `years` keeps each year once.
            if (const std::optional<QDate> read = readDateText(date.value); read && !years.contains(read->year())) {
                years << read->year();
            }
        }
    }
    std::sort(years.begin(), years.end());
    return years;
}

// The order is relied on elsewhere: the screen matches figures to its pages by position and takes
// the last page for the moves.
QList<Figure> allFigures(const RegisterCounts& counts, const QDate& today, int year) {
    return {
        categoryFigure(QStringLiteral("性别"), QStringLiteral("性别"), counts.sex, {kMale, kFemale}),
        categoryFigure(QStringLiteral("民族"), QStringLiteral("民族"), counts.ethnicGroup, {}),
        categoryFigure(QStringLiteral("文化程度"), QStringLiteral("文化程度"), counts.education,
                       {QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中"), QStringLiteral("大专"),
                        QStringLiteral("本科"), QStringLiteral("其他")}),
        categoryFigure(QStringLiteral("婚姻状况"), QStringLiteral("婚姻状况"), counts.maritalStatus,
                       {QStringLiteral("未婚"), QStringLiteral("已婚")}),
        ageFigure(counts.birthDateAndSex, today),
        categoryFigure(QStringLiteral("户别"), QStringLiteral("户别"), counts.householdCategory,
                       {QStringLiteral("非农业户口"), QStringLiteral("农业户口"), QStringLiteral("农转非户口")}),
        moveFigure(counts.moves, year),
    };
}

}  // namespace huji::statistics
