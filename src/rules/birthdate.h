#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace huji::rules {

// 出生日期 as stored: four year digits, two month digits and the day without a leading zero, joined
// without separators, so seven or eight characters.
struct BirthDate {
    QString year;
    QString month;
    QString day;
};

QString JoinBirthDate(const BirthDate& date);

// Characters 1-4 are the year, 5-6 the month, 7 onward (at most two) the day; a short text leaves the
// missing parts empty.
BirthDate splitBirthDate(const QString& stored);

// The dates below are read only when the whole text is one: ASCII digits where digits belong and
// nothing before or after them, not even a blank or a line break.

// The stored birth date as a date; empty when it is not one.
std::optional<QDate> ReadBirthDate(const QString& stored);
// A date as the program writes it, year-month-day without leading zeros ("2026-1-5"); a leading
// zero is read too. Empty when the text is not one.
std::optional<QDate> readDateText(const QString& text);

}  // namespace huji::rules
