#pragma once

#include <QString>

namespace huji::registration {

// A new serial part: the random number 0..99, the last character of the date text, the first
// character of the time text and its last two characters. Uses one draw of the random generator.
QString GenerateHouseholdSerial();

// The household number from a typed prefix and serial part: both trimmed, joined by "-".
QString AssembleHouseholdNumber(const QString& prefix, const QString& serial);

}  // namespace huji::registration
