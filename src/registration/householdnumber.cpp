#include "registration/householdnumber.h"

#include <cmath>

#include "shell/seams.h"

namespace huji::registration {

QString GenerateHouseholdSerial() {
    const QString time = TimeText();
    const QString date = DateText();
    const int drawn = static_cast<int>(std::floor(Rnd() * 100.0));
    return QString::number(drawn) + date.right(1) + time.left(1) + time.right(2);
}

QString AssembleHouseholdNumber(const QString& prefix, const QString& serial) {
    return prefix.trimmed() + QLatin1Char('-') + serial.trimmed();
}

}  // namespace huji::registration
