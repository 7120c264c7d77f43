#include "rules/birthdate.h"

#include <QStringList>

namespace huji::rules {

namespace {

// The value of 1 to `longest` ASCII digits; QString::toInt would also take blanks, a sign or a line break.
std::optional<int> digitsValue(QStringView text, qsizetype shortest, qsizetype longest) {
    if (text.size() < shortest || text.size() > longest) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<QDate> dateOf(std::optional<int> year, std::optional<int> month, std::optional<int> day) {
    if (!year || !month || !day) {
        return std::nullopt;
    }
    const QDate date(*year, *month, *day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

QString JoinBirthDate(const BirthDate& date) {
    return date.year + date.month + date.day;
}

BirthDate splitBirthDate(const QString& stored) {
    return {stored.mid(0, 4), stored.mid(4, 2), stored.mid(6, 2)};
}

std::optional<QDate> ReadBirthDate(const QString& stored) {
    // The split keeps at most two day characters: a longer text is no birth date.
    if (stored.size() > 8) {
        return std::nullopt;
    }
    const BirthDate parts = splitBirthDate(stored);
    return dateOf(digitsValue(parts.year, 4, 4), digitsValue(parts.month, 2, 2), digitsValue(parts.day, 1, 2));
}

std::optional<QDate> readDateText(const QString& text) {
    const QList<QStringView> parts = QStringView(text).split(QLatin1Char('-'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    return dateOf(digitsValue(parts[0], 4, 4), digitsValue(parts[1], 1, 2), digitsValue(parts[2], 1, 2));
}

}  // namespace huji::rules
