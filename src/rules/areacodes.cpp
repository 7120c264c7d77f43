/*
 * Turns six digits into a number and looks it up in the area code table.
 */
#include "rules/areacodes.h"

#include <algorithm>

namespace huji::rules {

bool knownAreaCode(QStringView sixDigits) {
    if (sixDigits.size() != 6) {
        return false;
    }
    std::int32_t code = 0;
    for (const QChar c : sixDigits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        code = code * 10 + (c.unicode() - u'0');
    }
    const std::span<const std::int32_t> table = areaCodeTable();
    // Binary search gives right answers only while the table stays ascending.
    return std::binary_search(table.begin(), table.end(), code);
}

}  // namespace huji::rules
