/*
 * Checks, joins and generates the parts of a household number as plain text.
 */
#include "rules/householdnumber.h"

#include <cmath>

namespace huji::rules {

bool householdNumberTyped(const QString& prefix, const QString& serial) {
    return !prefix.isEmpty() && !serial.isEmpty();
}

QString AssembleHouseholdNumber(const QString& prefix, const QString& serial) {
    return prefix.trimmed() + QLatin1Char('-') + serial.trimmed();
}

QString householdSerialFrom(double draw, const QString& date, const QString& time) {
    const int drawn = static_cast<int>(std::floor(draw * 100.0));
    // Draw 0.425, date "2026-1-5" and time "9:05:37" give "42" + "5" + "9" + "37"; a draw below
    // 0.1 adds one digit, not two.
    return QString::number(drawn) + date.right(1) + time.left(1) + time.right(2);
}

}  // namespace huji::rules
