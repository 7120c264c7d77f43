/*
 * Reads birth date and sex out of a citizen number and lists what is wrong with it. ReadIdNumber
 * first decides whether the text has the form of such a number and then cuts out its parts by
 * position; IdNumberProblems turns each part that could not be read into a line for the operator,
 * checks the last character and compares the rest with the form.
 */
#include "register/idnumber.h"

#include <array>

#include "register/birthdate.h"

namespace huji::rules {

namespace {

constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// Indexed by the remainder of a division by 11, so it must keep eleven characters in this order.
const QString kCheckCharacters = QStringLiteral("10X98765432");
constexpr int kOldLength = 15;
constexpr int kLength = 18;

bool allDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    // Empty text is refused too, which lets sexOf call back() without a check of its own.
    return !text.isEmpty();
}

// X may stand anywhere here, so a number with a misplaced X still counts as a citizen number and
// IdNumberProblems can point at the faulty part.
bool digitsAndX(QStringView text) {
    for (const QChar c : text) {
        if (!c.isDigit() && c.toUpper() != QLatin1Char('X')) {
            return false;
        }
    }
    return true;
}

bool citizenForm(const QString& number) {
    return (number.size() == kLength && digitsAndX(number)) || (number.size() == kOldLength && allDigits(number));
}

// "yyyyMMdd"; an old number's year has two digits and belongs to the 1900s.
std::optional<QDate> dateOf(QStringView digits) {
    if (!allDigits(digits)) {
        return std::nullopt;
    }
    // Whatever precedes the last four digits is the year: "850307" leaves "85", which becomes
    // 1985.
    const int yearDigits = static_cast<int>(digits.size()) - 4;
    int year = digits.left(yearDigits).toInt();
    if (yearDigits == 2) {
        year += 1900;
    }
    const QDate date(year, digits.mid(yearDigits, 2).toInt(), digits.right(2).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QStringView datePart(const QString& number) {
    // Both forms start the date at the seventh character; the older one is two characters shorter
    // because its year is.
    return number.size() == kLength ? QStringView(number).mid(6, 8) : QStringView(number).mid(6, 6);
}

QStringView orderPart(const QString& number) {
    return number.size() == kLength ? QStringView(number).mid(14, 3) : QStringView(number).mid(12, 3);
}

QString sexOf(QStringView order) {
    if (!allDigits(order)) {
        return {};
    }
    // The last digit of the order code decides: 123 is odd and gives 男, 124 gives 女.
    return order.back().digitValue() % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

QString spoken(const QDate& date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QStringList formProblems(const IdNumberReading& reading, const QString& formBirthDate, const QString& formSex) {
    QStringList problems;
    const std::optional<QDate> given = ReadBirthDate(formBirthDate);
    if (reading.birthDate && given && *reading.birthDate != *given) {
        problems << QStringLiteral("号码中的出生日期（%1）与所填的出生日期（%2）不符")
                        .arg(spoken(*reading.birthDate), spoken(*given));
    }
    // Any other text in the form's sex, blank included, is not compared.
    const bool sexGiven = formSex == QStringLiteral("男") || formSex == QStringLiteral("女");
    if (!reading.sex.isEmpty() && sexGiven && reading.sex != formSex) {
        problems << QStringLiteral("号码表明性别为%1，与所填的性别（%2）不符").arg(reading.sex, formSex);
    }
    return problems;
}

}  // namespace

IdNumberReading ReadIdNumber(const QString& number) {
    IdNumberReading reading;
    reading.citizenNumber = citizenForm(number);
    if (reading.citizenNumber) {
        reading.birthDate = dateOf(datePart(number));
        reading.sex = sexOf(orderPart(number));
    }
    return reading;
}

QString IdCheckCharacter(const QString& first17) {
    if (first17.size() != static_cast<qsizetype>(kWeights.size()) || !allDigits(first17)) {
        return {};
    }
    // Seventeen ones add up to 100, the sum of the weights; 100 mod 11 is 1, which picks "0".
    int sum = 0;
    for (std::size_t i = 0; i < kWeights.size(); ++i) {
        sum += first17.at(static_cast<qsizetype>(i)).digitValue() * kWeights[i];
    }
    return kCheckCharacters.at(sum % 11);
}

QStringList IdNumberProblems(const QString& number, const QString& formBirthDate, const QString& formSex) {
    const IdNumberReading reading = ReadIdNumber(number);
    if (!reading.citizenNumber) {
        return {};
    }
    // Problems are gathered, not stopped at the first, so the operator sees them together.
    QStringList problems;
    if (!allDigits(QStringView(number).left(6))) {
        problems << QStringLiteral("前6位地区码不全是数字");
    }
    if (!reading.birthDate) {
        problems << QStringLiteral("第7至%1位的出生日期（%2）不是真实的日期")
                        .arg(number.size() == kLength ? 14 : 12)
                        .arg(datePart(number));
    }
    if (reading.sex.isEmpty()) {
        const bool current = number.size() == kLength;
        problems << QStringLiteral("第%1至%2位的顺序码不全是数字").arg(current ? 15 : 13).arg(current ? 17 : 15);
    }
    // Only the 18-character form ends in a check character. When the first 17 are not all digits
    // none can be worked out, and one of the lines above has already named the faulty part.
    if (number.size() == kLength) {
        const QString expected = IdCheckCharacter(number.left(17));
        // A small x is the register's X: the two compare equal everywhere in it.
        if (!expected.isEmpty() && number.back().toUpper() != expected.front()) {
            problems << QStringLiteral("最后一位校验码应为“%1”，而不是“%2”").arg(expected, number.back());
        }
    }
    return problems + formProblems(reading, formBirthDate, formSex);
}

}  // namespace huji::rules
