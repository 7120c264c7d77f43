#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "store/backend.h"

namespace huji::store {

enum class RegisterTable { Households, Persons, Users, MovedOutHouseholds, MovedOutPersons, OperatorLog };

// The table's Chinese name and its columns in their documented order.
QString tableName(RegisterTable table);
QStringList tableColumns(RegisterTable table);

// Everything this program puts into a register, by kind and name: its tables and their indexes. A
// register that holds any other object is refused when it is checked.
QList<SchemaObject> programObjects();

// Writes a fresh register with the five tables, the operator log, their indexes and the "admin" account whose
// password hash is given, through the register's backend. The register appears at its location
// complete or not at all. Throws StoreError.
void createRegister(const QString& path, const QString& adminPasswordHash);

// Throws StoreError when the register cannot be read or is not one of this program (another
// format, a damaged file, a database without the five tables, or one holding objects this program
// did not make: StoreError::Kind::Refused), or, Kind::Busy, when another program holds it. Writes
// nothing of its own; the journal of a change of its own that was cut short is rolled back. A register made before the
// operator log was kept passes as well.
void verifyRegister(const QString& path);

// Adds the operator log, with its indexes, to a register made before it was kept, and changes
// nothing else; false when the register has it already. Throws StoreError.
bool addOperatorLog(const QString& path);

}  // namespace huji::store
