#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/backend.h"

namespace huji::store {

class Connection;

// The certificates issued come last: a register made before them gains the table at its first start.
enum class RegisterTable { Households, Persons, Users, MovedOutHouseholds, MovedOutPersons, OperatorLog, Certificates };

// Every table a new register has, in the order they are made and copied.
const std::vector<RegisterTable>& registerTables();

// The table's Chinese name and its columns in their documented order.
QString tableName(RegisterTable table);
QStringList tableColumns(RegisterTable table);

// Everything this program puts into a register, by kind and name: its tables and their indexes. A
// register that holds any other object is refused when it is checked.
QList<SchemaObject> programObjects();

// Writes a fresh register with the five tables, the operator log, their indexes and the "admin" account whose
// password hash is given, through the register's backend. The register appears at its location
// complete or not at all. Throws StoreError. The backend given, or the register's.
void createRegister(const RegisterLocation& location, const QString& adminPasswordHash);
void createRegister(const Backend& backend, const RegisterLocation& location, const QString& adminPasswordHash);
// The tables and indexes alone, on a connection inside its caller's transaction. Throws StoreError.
void createEmptyTables(Connection& db);

// Throws StoreError when the register cannot be read or is not one of this program (another
// format, a damaged file, a database without the five tables, or one holding objects this program
// did not make: StoreError::Kind::Refused), or, Kind::Busy, when another program holds it. Writes
// nothing of its own; the journal of a change of its own that was cut short is rolled back. A register made before the
// operator log was kept passes as well.
void verifyRegister(const RegisterLocation& location);
void verifyRegister(const Backend& backend, const RegisterLocation& location);
// The same for a copy of the register, read as it lies and never written (a journal beside it is
// ignored: a copy is written whole, so nothing beside it is its own). Throws StoreError.
void verifyCopy(const QString& path);

// Adds the operator log, with its indexes, to a register made before it was kept, and the table of
// certificates issued to one made before they were issued (a server prepared for roles per operator gains
// that table when it is prepared again), and changes nothing else; false when the register has them
// already. Throws StoreError.
bool addOperatorLog(const RegisterLocation& location);
// Whether the register has its operator log yet. Throws StoreError.
bool hasOperatorLog(Connection& db);

// The table of pinyin keys a SQLite register keeps for the column (序 the row's key, 键 the name's key,
// 首字母 its initials), or empty when the column has none.
QString pinyinKeyTable(RegisterTable table, const QString& column);
// Whether a SQLite register has its pinyin keys, made under the collation's order of now; a server and a
// register made before the keys were kept have none. Throws StoreError.
enum class PinyinKeys { None, Stale, Current };
PinyinKeys pinyinKeysOf(Connection& db);
// Gives a SQLite register made before the keys were kept its keys, or makes them again when the
// collation's order has changed since (a newer ICU); gives a server's register made before them its
// indexes in pinyin order, where the server has ICU and the connection's role owns the tables. False
// when there was nothing to do. Throws StoreError.
bool addPinyinKeys(const RegisterLocation& location);

}  // namespace huji::store
