#pragma once

#include <QString>
#include <QStringList>

namespace huji::store {

enum class RegisterTable { Households, Persons, Users, MovedOutHouseholds, MovedOutPersons };

// The table's Chinese name and its columns in their documented order.
QString tableName(RegisterTable table);
QStringList tableColumns(RegisterTable table);

// Writes a fresh register with the five tables, their indexes and the "admin" account whose
// password hash is given, through the register's backend. The register appears at its location
// complete or not at all. Throws StoreError.
void createRegister(const QString& path, const QString& adminPasswordHash);

// Throws StoreError when the register cannot be read or is not one of this program (another
// format, a damaged file, a database without the five tables). Writes nothing of its own.
void verifyRegister(const QString& path);

}  // namespace huji::store
