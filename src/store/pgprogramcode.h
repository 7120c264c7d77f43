#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

namespace huji::store::pg {

// What a function promises the planner: that it changes nothing (stable), or that its answer
// depends on its arguments alone (immutable).
enum class Volatility { Volatile, Stable, Immutable };

// A function the program keeps in the register's schema on the server. Each part is written as the
// server writes it back (pg_get_function_identity_arguments, pg_get_function_result, proconfig), so
// the same words make the function and are compared with the catalogue at every start.
struct ServerFunction {
    QString name;
    // Input arguments with their names and types as the server writes them back: a name of anything
    // but lower-case Latin letters, digits and "_" in double quotes, "\"规则\" text, \"次数\" integer";
    // empty for none. No defaults: the server keeps them apart from the arguments.
    QString arguments;
    // As the server writes it back too: "trigger", "void", "SETOF text", "TABLE(\"户号\" citext, \"人数\" bigint)".
    QString result;
    QString language;
    // Exactly as written: the server keeps it so, and a single changed character is someone else's code.
    // A body that names a table runs in plpgsql, which reads it only when it runs: the functions are
    // made before the tables.
    QString body;
    bool securityDefiner = false;
    // Settings pinned to the function, "name=value" as the server keeps them, the value written as
    // after "SET name =": "search_path=pg_catalog, public".
    QStringList settings;
    Volatility volatility = Volatility::Volatile;

    // "name(arguments)", as the operator is told of it.
    QString signature() const;
    QString createStatement() const;
};

enum class TriggerTiming { Before, After, InsteadOf };

enum class TriggerEvent { Insert = 0x1, Update = 0x2, Delete = 0x4, Truncate = 0x8 };
Q_DECLARE_FLAGS(TriggerEvents, TriggerEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(TriggerEvents)

// A trigger the program keeps on one of the register's tables. Its function is one of the list's,
// without arguments, in the same schema; the trigger passes it none, has no condition and watches
// every column.
struct ServerTrigger {
    QString name;
    QString table;
    TriggerTiming timing = TriggerTiming::After;
    TriggerEvents events;
    bool forEachRow = false;
    QString function;

    // The bits the server keeps of timing, events and level (pg_trigger.tgtype).
    int catalogueType() const;
    QString createStatement() const;
};

// An index the program keeps on a name in the order of the server's ICU collation for Chinese, the row
// key after it, so that a list sorted by the name reads its first rows from the index. Only a server that
// has that collation gets it; its one dependency beyond its table is on that collation.
struct ServerIndex {
    QString name;
    QString table;
    QString column;

    // What pg_get_indexdef writes back after "CREATE INDEX name ON schema.table ".
    QString definition() const;
    // Made where it is missing: another workstation may have made it a moment before.
    QString createStatement() const;
};

struct ServerCode {
    QList<ServerFunction> functions;
    QList<ServerTrigger> triggers;
    QList<ServerIndex> indexes;
};

// ICU's collation for Chinese, which orders by pinyin, as the server names it in pg_catalog.
QString pinyinCollation();

// The sequence every write raises: the register's change stamp.
QString changeSequence();
// Every function, trigger and pinyin index the program puts on the server: the one list that makes them
// in a new register and that the register's catalogue is compared with.
const ServerCode& programCode();

}  // namespace huji::store::pg
