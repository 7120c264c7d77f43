#pragma once

#include <QString>

namespace huji::output {

// A household number as typed into the prefix and serial boxes: blanks around each part do not count.
inline QString joinHouseholdNumber(const QString& prefix, const QString& serial) {
    return prefix.trimmed() + QLatin1Char('-') + serial.trimmed();
}

}  // namespace huji::output
