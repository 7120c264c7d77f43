#pragma once

#include <QString>

// The register's own rules live in namespace rules: "register" is a C++ keyword.
namespace huji::rules {

// A household number is typed in two boxes, prefix and serial part; both must hold something, blanks
// counting as something.
bool householdNumberTyped(const QString& prefix, const QString& serial);

// The household number from a typed prefix and serial part: both trimmed, joined by "-".
QString AssembleHouseholdNumber(const QString& prefix, const QString& serial);

// A new serial part from one draw (0 <= draw < 1) and the date and time texts: the draw as a number
// 0..99, the last character of the date, the first character of the time and its last two characters.
QString householdSerialFrom(double draw, const QString& date, const QString& time);

}  // namespace huji::rules
