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
// own. The citext extension's functions and the tables' identity columns are the program's. The
// objects that act on the tables come first, functions last. One round trip. Throws StoreError.
QList<SchemaObject> foreignDefinitions(Connection& db, const ServerCode& code);

}  // namespace pg

}  // namespace huji::store
