/*
 * Converts a birth date between its three parts and the stored text by position alone: "1985",
 * "03" and "7" join to "1985037".
 */
#include "register/birthdate.h"

namespace huji::rules {

QString JoinBirthDate(const BirthDate& date) {
    return date.year + date.month + date.day;
}

BirthDate SplitBirthDate(const QString& stored) {
    return {stored.mid(0, 4), stored.mid(4, 2), stored.mid(6, 2)};
}

std::optional<QDate> ReadBirthDate(const QString& stored) {
    const BirthDate parts = SplitBirthDate(stored);
    bool yearRead = false;
    bool monthRead = false;
    bool dayRead = false;
    const QDate date(parts.year.toInt(&yearRead), parts.month.toInt(&monthRead), parts.day.toInt(&dayRead));
    // An empty or non-numeric part fails toInt; isValid turns away dates such as 30 February.
    if (!yearRead || !monthRead || !dayRead || !date.isValid()) {
        return std::nullopt;
    }
    return date;
}

}  // namespace huji::rules
