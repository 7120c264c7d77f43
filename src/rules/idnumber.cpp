/*
 * Finds what is wrong with a typed identity number and reads birth date and sex from it.
 * Full-width characters are first folded to half-width; the folded text is then a citizen number,
 * a slip of typing or neither. A citizen number has its area code, date and check character tested
 * and is compared with the form; a slip is told about its length and characters; anything else
 * draws no complaint. The helpers that cut out parts by position rely on the form having been
 * checked before them.
 */
#include "rules/idnumber.h"

#include <QList>
#include <algorithm>
#include <array>

#include "rules/areacodes.h"
#include "rules/birthdate.h"

namespace huji::rules {

namespace {

constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// Indexed by the weighted sum mod 11, so its eleven characters must keep this order.
const QString kCheckCharacters = QStringLiteral("10X98765432");
constexpr qsizetype kOldLength = 15;
constexpr qsizetype kLength = 18;
// Digits this many, with at most kMostStrays other characters among them, were meant as a number.
constexpr qsizetype kShortestSlip = 14;
constexpr qsizetype kLongestSlip = 20;
constexpr qsizetype kMostStrays = 2;
constexpr char16_t kFirstFullWidth = u'\uFF01';
constexpr char16_t kLastFullWidth = u'\uFF5E';
// The distance between the two forms: full-width "1" is U+FF11, and less 0xFEE0 it is U+0031.
constexpr char16_t kFullWidthOffset = kFirstFullWidth - u'!';
constexpr char16_t kIdeographicSpace = u'\u3000';

// QString::toUcs4's characters: surrogate pairs joined.
using CodePoints = QList<uint>;

// Narrower than QChar::isDigit, which also takes the digits of other scripts.
bool asciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text) {
    // The empty text is ruled out first because all_of is true for it.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), asciiDigit);
}

// The ideographic space lies outside the full-width range, so it is tested apart here and folded
// apart in halfWidth.
bool fullWidth(uint c) {
    return (c >= kFirstFullWidth && c <= kLastFullWidth) || c == kIdeographicSpace;
}

// What a full-width keyboard mode typed, as the half-width characters meant.
QString halfWidth(const QString& number) {
    // One character replaces one character, so positions in the folded text are those of the typed
    // one.
    QString folded = number;
    for (QChar& c : folded) {
        if (c == QChar(kIdeographicSpace)) {
            c = QLatin1Char(' ');
        } else if (fullWidth(c.unicode())) {
            c = QChar(static_cast<char16_t>(c.unicode() - kFullWidthOffset));
        }
    }
    return folded;
}

bool citizenForm(const QString& number) {
    if (number.size() == kLength) {
        const QChar last = number.back();
        return allDigits(QStringView(number).left(kLength - 1)) &&
               (asciiDigit(last) || last.toUpper() == QLatin1Char('X'));
    }
    return number.size() == kOldLength && allDigits(number);
}

// A character that is not where a digit belongs, counted from 1 by characters as the clerk sees them.
struct Stray {
    qsizetype position;
    uint character;
};

QList<Stray> straysOf(const CodePoints& characters) {
    QList<Stray> strays;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const uint c = characters[i];
        // An X is accepted only as the last of exactly 18 characters; in a text of 17 or 19 it
        // counts as a stray.
        const bool checkX = characters.size() == kLength && i == kLength - 1 && (c == U'X' || c == U'x');
        if ((c < U'0' || c > U'9') && !checkX) {
            strays << Stray{i + 1, c};
        }
    }
    return strays;
}

// Not a citizen number, but one meant: 14 to 20 characters that start with a digit and have at
// most a couple of others among the digits. Other identity documents begin with letters.
bool slipForm(const CodePoints& characters, const QList<Stray>& strays) {
    // The length test must come first: front() may not be called on an empty list.
    return characters.size() >= kShortestSlip && characters.size() <= kLongestSlip && characters.front() >= U'0' &&
           characters.front() <= U'9' && strays.size() <= kMostStrays;
}

QString character(uint c) {
    const auto point = static_cast<char32_t>(c);
    return QString::fromUcs4(&point, 1);
}

QStringList slipProblems(const CodePoints& characters, const QList<Stray>& strays) {
    QStringList problems;
    // A slip without strays always has a wrong length, since 15 or 18 good characters would be a
    // citizen number; so each slip yields at least one line.
    if (characters.size() != kLength && characters.size() != kOldLength) {
        problems << QStringLiteral("号码共%1位，应为18位（旧号码为15位）").arg(characters.size());
    }
    for (const Stray& stray : strays) {
        if (characters.size() == kLength && stray.position == kLength) {
            problems << QStringLiteral("第18位“%1”应为数字或X").arg(character(stray.character));
        } else {
            problems << QStringLiteral("第%1位“%2”不是数字").arg(stray.position).arg(character(stray.character));
        }
    }
    return problems;
}

std::optional<QString> fullWidthProblem(const QString& number) {
    // Takes the number as typed, because folding would already have removed what is looked for.
    // The first such character is enough for one line.
    const CodePoints characters = number.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (fullWidth(characters[i])) {
            return QStringLiteral("号码中有全角字符（如第%1位的“%2”），应改用半角的数字和字母X")
                .arg(i + 1)
                .arg(character(characters[i]));
        }
    }
    return std::nullopt;
}

// "yyyyMMdd"; an old number's year has two digits and belongs to the 1900s.
std::optional<QDate> dateOf(QStringView digits) {
    // "800101" from an old number becomes "19800101"; eight digits are read as they are.
    const QString stored = digits.size() == 6 ? QStringLiteral("19") + digits.toString() : digits.toString();
    // The stored birth date's form, the day with its leading zero, is the number's.
    return ReadBirthDate(stored);
}

// Digits 7 to 14 of a long number, 7 to 12 of an old one. The view points into number, which must
// outlive it.
QStringView datePart(const QString& number) {
    return number.size() == kLength ? QStringView(number).mid(6, 8) : QStringView(number).mid(6, 6);
}

// The three digits after the date: 15 to 17 of a long number, the last three of an old one.
QStringView orderPart(const QString& number) {
    return number.size() == kLength ? QStringView(number).mid(14, 3) : QStringView(number).mid(12, 3);
}

QString sexOf(QStringView order) {
    // The last order digit decides: 123 is odd and gives 男, 124 gives 女. The order must not be
    // empty.
    return order.back().digitValue() % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

QString spoken(const QDate& date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

// Expects half-width text. Date and sex are cut out only after the form has been confirmed, so the
// fixed positions exist and hold digits.
IdNumberReading readCitizenNumber(const QString& number) {
    IdNumberReading reading;
    reading.citizenNumber = citizenForm(number);
    if (reading.citizenNumber) {
        reading.birthDate = dateOf(datePart(number));
        reading.sex = sexOf(orderPart(number));
    }
    return reading;
}

QStringList formProblems(const IdNumberReading& reading, const QString& formBirthDate, const QString& formSex) {
    QStringList problems;
    const std::optional<QDate> given = ReadBirthDate(formBirthDate);
    // Both dates must be readable; an unreadable one in the number is reported by partProblems
    // instead.
    if (reading.birthDate && given && *reading.birthDate != *given) {
        problems << QStringLiteral("号码中的出生日期（%1）与所填的出生日期（%2）不符")
                        .arg(spoken(*reading.birthDate), spoken(*given));
    }
    const bool sexGiven = formSex == QStringLiteral("男") || formSex == QStringLiteral("女");
    if (!reading.sex.isEmpty() && sexGiven && reading.sex != formSex) {
        problems << QStringLiteral("号码表明性别为%1，与所填的性别（%2）不符").arg(reading.sex, formSex);
    }
    return problems;
}

// The citizen number's own parts, half-width.
QStringList partProblems(const QString& number, const IdNumberReading& reading, const QDate& today) {
    QStringList problems;
    if (!knownAreaCode(QStringView(number).left(6))) {
        problems << QStringLiteral("前6位地区码（%1）不是行政区划代码").arg(QStringView(number).left(6));
    }
    const int lastDateDigit = number.size() == kLength ? 14 : 12;
    if (!reading.birthDate) {
        // Quotes the digits as they stand, since there is no date to spell out.
        problems << QStringLiteral("第7至%1位的出生日期（%2）不是真实的日期").arg(lastDateDigit).arg(datePart(number));
    } else if (today.isValid() && *reading.birthDate > today) {
        problems << QStringLiteral("第7至%1位的出生日期（%2）晚于今天").arg(lastDateDigit).arg(datePart(number));
    }
    // The old 15-digit form has no check character to compare.
    if (number.size() == kLength) {
        // Never empty here: the citizen form guarantees 17 digits, so front() below is allowed.
        const QString expected = IdCheckCharacter(number.left(kLength - 1));
        // A small x is the register's X: the two compare equal everywhere in it.
        if (number.back().toUpper() != expected.front()) {
            problems << QStringLiteral("最后一位校验码应为“%1”，而不是“%2”").arg(expected, number.back());
        }
    }
    return problems;
}

}  // namespace

IdNumberReading readIdNumber(const QString& number) {
    return readCitizenNumber(halfWidth(number));
}

QString IdCheckCharacter(const QString& first17) {
    if (first17.size() != static_cast<qsizetype>(kWeights.size()) || !allDigits(first17)) {
        return {};
    }
    int sum = 0;
    for (std::size_t i = 0; i < kWeights.size(); ++i) {
        sum += first17.at(static_cast<qsizetype>(i)).digitValue() * kWeights[i];
    }
    // Seventeen ones add up to 100, the sum of the weights; 100 mod 11 is 1, which picks "0". A
    // sum of 101 would pick "X".
    return kCheckCharacters.at(sum % 11);
}

QStringList IdNumberProblems(const QString& number, const QString& formBirthDate, const QString& formSex,
                             const QDate& today) {
    const QString folded = halfWidth(number);
    const IdNumberReading reading = readCitizenNumber(folded);
    const CodePoints characters = folded.toUcs4();
    const QList<Stray> strays = straysOf(characters);
    // Seventeen plain digits are a slip of length; a text that begins with a letter is neither
    // form and leaves with no problems.
    const bool slip = !reading.citizenNumber && slipForm(characters, strays);
    if (!reading.citizenNumber && !slip) {
        return {};
    }
    QStringList problems;
    // Reported for both forms. The remaining checks go on with the folded text, so one full-width
    // digit does not hide a wrong check character.
    if (const std::optional<QString> wide = fullWidthProblem(number)) {
        problems << *wide;
    }
    // With a character missing, added or wrong, the parts may not stand at their positions, so
    // they are not examined.
    if (slip) {
        return problems + slipProblems(characters, strays);
    }
    return problems + partProblems(folded, reading, today) + formProblems(reading, formBirthDate, formSex);
}

std::optional<QDate> birthDateOfSoundNumber(const QString& number, const QDate& today) {
    // Empty form values switch off the comparison with the form. An 18-character text that is no
    // attempt at a number also has no problems, but its reading below has no birth date, so the
    // result is still empty.
    if (number.size() != kLength || !IdNumberProblems(number, {}, {}, today).isEmpty()) {
        return std::nullopt;
    }
    return readIdNumber(number).birthDate;
}

}  // namespace huji::rules
