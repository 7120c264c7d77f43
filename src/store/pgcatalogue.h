#pragma once

#include <QList>

#include "store/backend.h"
#include "store/pgprogramcode.h"

namespace huji::store {

class Connection;

namespace pg {

// What in the register's database could run code on its tables or read them and is not the code
// given, compared by definition in the server's catalogue: functions of the schema (bodies
// included) and triggers that differ from the code's, and every rule, column default, constraint
// but the row key, policy, row-level security, event trigger, view or inheriting table elsewhere
// over the tables, column of a type not the program's, and index that calls code of the database's
// own or depends on anything but its table (the program's pinyin indexes, as the program writes them,
// depend on the server's ICU collation as well). The citext extension's functions and the tables'
// identity columns are the program's. The
// objects that act on the tables come first, functions last. One round trip. Throws StoreError.
QList<SchemaObject> foreignDefinitions(Connection& db, const ServerCode& code);

// Whether the server has ICU's collation for Chinese, by which its lists order names in pinyin. A server
// built without ICU has none: its lists order as the database compares. Throws StoreError.
bool hasPinyinCollation(Connection& db);
// The program's pinyin indexes this connection can add to the register and that it lacks: none without the
// collation, and none for a role that does not own the tables or on a standby. Throws StoreError.
QList<ServerIndex> pinyinIndexesToMake(Connection& db);

}  // namespace pg

}  // namespace huji::store
