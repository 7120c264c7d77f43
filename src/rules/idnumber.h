#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace huji::rules {

// What a citizen identity number (GB 11643-1999) says about its holder. Only texts that have the
// form of such a number are read: 17 digits and a digit or X, or the old 15 digits, full-width
// characters taken as their half-width ones. Anything else says nothing.
struct IdNumberReading {
    bool citizenNumber = false;
    std::optional<QDate> birthDate;  // empty when the date part is not a real date
    QString sex;                     // "男" or "女" for every citizen number
};

IdNumberReading readIdNumber(const QString& number);

// The check character of the first 17 digits: weights 7 9 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2, the sum
// mod 11 mapped to "10X98765432". Empty when the 17 characters are not all digits.
QString IdCheckCharacter(const QString& first17);

// Everything wrong with a citizen number and with its agreement with the form's birth date
// (出生日期 as stored) and sex; one line each, for the operator. Also the slips of typing that make a
// number no citizen number: full-width characters, 14 to 20 digits other than 15 or 18, a letter or
// mark among the digits. Empty when nothing is wrong or the text is no attempt at a citizen number.
// A form value that is not given or cannot be read is not compared. A birth date after `today` is
// wrong; with an invalid `today` it is not looked at.
QStringList IdNumberProblems(const QString& number, const QString& formBirthDate, const QString& formSex,
                             const QDate& today = QDate::currentDate());

// The birth date of an 18-character citizen number in which nothing is wrong, to fill a form with.
std::optional<QDate> birthDateOfSoundNumber(const QString& number, const QDate& today);

}  // namespace huji::rules
