#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "store/schema.h"

// A file's values as the register stores them, and what the screens let each column hold.
namespace huji::import {

// The written forms of a birth date the register reads ("1980-05-01", "1980/5/1", "19800501",
// "1980年5月1日", a date cell "1980-05-01 00:00:00") as 出生日期 holds it; none for any other.
std::optional<QString> birthDateText(const QString& written);
// Any of those forms as the register's other dates hold them (DateText, "1980-5-1"); none for others.
std::optional<QString> dateText(const QString& written);

// The row's values as they will be stored: blanks trimmed (the household's head, address and origin
// stay as given), dates in the register's forms, the moved-out flag "是" or nothing. A value that
// cannot be converted stays as given; the checks refuse it.
QStringList storedRow(store::RegisterTable table, const QStringList& matched);

// Why a column's stored value breaks what the screens let that column hold (required, a choice, a
// length, a date's or a household number's form, characters no one can type); empty when it does not.
QString valueProblem(store::RegisterTable table, const QString& column, const QString& given, const QString& stored);

}  // namespace huji::import
