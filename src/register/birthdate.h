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
BirthDate SplitBirthDate(const QString& stored);

// The stored birth date as a date; empty when it is not one.
std::optional<QDate> ReadBirthDate(const QString& stored);

}  // namespace huji::rules
