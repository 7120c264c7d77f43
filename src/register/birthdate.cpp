#include "register/birthdate.h"

namespace huji::rules {

QString JoinBirthDate(const BirthDate& date) {
    return date.year + date.month + date.day;
}

BirthDate SplitBirthDate(const QString& stored) {
    return {stored.mid(0, 4), stored.mid(4, 2), stored.mid(6, 2)};
}

}  // namespace huji::rules
