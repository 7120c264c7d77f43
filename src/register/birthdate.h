#pragma once

#include <QString>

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

}  // namespace huji::rules
