#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "documents/tableexport.h"
#include "store/statistics.h"

namespace huji::statistics {

// What the register hands over for the figures: counts per distinct value, read on one connection.
struct RegisterCounts {
    store::statistics::Counts sex;
    store::statistics::Counts ethnicGroup;
    store::statistics::Counts education;
    store::statistics::Counts maritalStatus;
    store::statistics::Counts birthDateAndSex;
    store::statistics::Counts householdCategory;
    std::array<store::statistics::Counts, 5> moves;  // by store::statistics::MoveDates
};

// The kinds of date counted per month, in the order of the moves table's columns.
inline constexpr std::array<store::statistics::MoveDates, 5> kMoveColumns = {
    store::statistics::MoveDates::PersonMoveIns, store::statistics::MoveDates::HouseholdMoveIns,
    store::statistics::MoveDates::PersonMoveOuts, store::statistics::MoveDates::HouseholdMoveOuts,
    store::statistics::MoveDates::HouseholdRegistrations};

// Reads every count; `step` is told after each grouping (done, of how many). Throws StoreError.
RegisterCounts readRegisterCounts(const std::function<void(int done, int steps)>& step = {});

struct FigureRow {
    QString label;
    QList<qint64> counts;
};

// One table of counts as shown, exported and printed. Its first `chartedRows` rows are what the
// chart draws; the rows after them are the total and what could not be placed.
struct Figure {
    enum class Chart { Bars, Pyramid, Lines };

    QString caption;
    QStringList headings;
    QList<FigureRow> rows;
    int chartedRows = 0;
    Chart chart = Chart::Bars;

    tableexport::Table table() const;
};

inline const QString kTotal = QStringLiteral("合计");
inline const QStringList kAgeGroups = {QStringLiteral("0-6岁"),   QStringLiteral("7-17岁"),
                                       QStringLiteral("18-34岁"), QStringLiteral("35-59岁"),
                                       QStringLiteral("60-79岁"), QStringLiteral("80岁及以上")};

// A birth date as 出生日期 stores it (four-digit year, two-digit month, the day without leading zero),
// read only when the whole text is one.
std::optional<QDate> readBirthDate(const QString& text);
// A date as the program writes it ("2026-1-5"), likewise.
std::optional<QDate> readDateText(const QString& text);
// Completed years of age on `today`; someone born on 29 February has a birthday on 1 March in
// other years. Empty for a birth date that cannot be read or lies after today.
std::optional<int> ageOn(const QString& birthDate, const QDate& today);
// The index into kAgeGroups.
int ageGroupOf(int age);

// A table of persons or households by one column's value; the usual choices come first in their
// own order, other values after them.
Figure categoryFigure(const QString& caption, const QString& heading, const store::statistics::Counts& counts,
                      const QStringList& usualChoices);
// Persons by age group and sex on `today`, with a row for birth dates that cannot be read.
Figure ageFigure(const store::statistics::Counts& birthDateAndSex, const QDate& today);
// Moves of one year by month, with the dates that cannot be read apart.
Figure moveFigure(const std::array<store::statistics::Counts, 5>& moves, int year);
// The years any readable move date falls in, ascending.
QList<int> moveYears(const std::array<store::statistics::Counts, 5>& moves);

// Every figure of the screen in its tab order; the moves are those of `year`.
QList<Figure> allFigures(const RegisterCounts& counts, const QDate& today, int year);

}  // namespace huji::statistics
