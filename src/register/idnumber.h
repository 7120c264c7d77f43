#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace huji::rules {

// What a citizen identity number (GB 11643-1999) says about its holder. Only texts that have the
// form of such a number are read: 18 characters of digits and X, or 15 digits. Anything else
// (blank, other lengths, other letters) is not a citizen number and says nothing.
struct IdNumberReading {
    bool citizenNumber = false;
    std::optional<QDate> birthDate;  // empty when the date part is not a real date
    QString sex;                     // "男" or "女"; empty when the order code is not digits
};

IdNumberReading ReadIdNumber(const QString& number);

// The check character of the first 17 digits: weights 7 9 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2, the sum
// mod 11 mapped to "10X98765432". Empty when the 17 characters are not all digits.
QString IdCheckCharacter(const QString& first17);

// Everything wrong with a citizen number and with its agreement with the form's birth date
// (出生日期 as stored) and sex; one line each, for the operator. Empty when nothing is wrong or the
// text is no citizen number. A form value that is not given or cannot be read is not compared.
QStringList IdNumberProblems(const QString& number, const QString& formBirthDate, const QString& formSex);

}  // namespace huji::rules
