/*
 * Compares the code and structure found in the register's PostgreSQL database with what the
 * program itself would have made, and lists the rest as foreign. The program's functions, triggers
 * and indexes are turned into JSON, bound to one large catalogue query, and come back as kind and
 * name pairs that become SchemaObject values. The comparison runs one way: something of the
 * program's that is absent gives no row. A separate path finds which pinyin indexes are still to
 * be built, and depends on the server having the ICU collation. Both look in current_schema(), so
 * the connection's search path decides which register is examined.
 */
#include "store/pgcatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include "store/connection.h"
#include "store/pgbackend.h"
#include "store/serveraccounts.h"

namespace huji::store {

namespace pg {

namespace {

// The catalogue of the register's database beside the program's code, bound as two JSON lists: what
// is there and is not that code. Each part compares what the server keeps as the program wrote it
// (a body character for character); whatever the program never makes is foreign wherever it is.
// The register's tables are every table of the schema: a table of another name has been refused
// before this is asked.
const QString kForeignDefinitions = QStringLiteral(R"(SELECT kind, name FROM (
WITH own_function AS (
    SELECT * FROM json_to_recordset(?::json)
        AS f(name text, arguments text, result text, language text, body text, definer boolean, settings text[],
            volatility text)),
own_trigger AS (
    SELECT * FROM json_to_recordset(?::json) AS t(name text, relation text, type integer, function text)),
own_index AS (
    SELECT * FROM json_to_recordset(?::json) AS x(name text, relation text, definition text)),
pinyin_collation AS (
    SELECT oid FROM pg_collation
    WHERE collname = ? AND collnamespace = 'pg_catalog'::regnamespace AND collprovider = 'i'),
citext_member AS (
    SELECT d.classid, d.objid FROM pg_depend d JOIN pg_extension e ON e.oid = d.refobjid
    WHERE d.refclassid = 'pg_extension'::regclass AND d.deptype = 'e' AND e.extname = 'citext'),
register_table AS (
    SELECT c.oid, c.relname, c.relrowsecurity, c.relforcerowsecurity
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p'))
SELECT 1 AS rank, 'event trigger' AS kind, evtname::text AS name FROM pg_event_trigger
UNION ALL
SELECT 2, 'trigger', t.tgname::text FROM pg_trigger t JOIN register_table c ON c.oid = t.tgrelid
WHERE NOT t.tgisinternal AND NOT EXISTS (
    SELECT 1 FROM own_trigger o JOIN pg_proc p ON p.oid = t.tgfoid JOIN pg_namespace n ON n.oid = p.pronamespace
    WHERE o.name = t.tgname AND o.relation = c.relname AND o.type = t.tgtype AND t.tgenabled = 'O'
        AND o.function = p.proname AND n.nspname = current_schema() AND p.pronargs = 0
        AND t.tgnargs = 0 AND cardinality(t.tgattr::int2[]) = 0 AND t.tgqual IS NULL AND t.tgconstraint = 0
        AND t.tgoldtable IS NULL AND t.tgnewtable IS NULL)
UNION ALL
SELECT 3, 'rule', r.rulename::text FROM pg_rewrite r JOIN register_table c ON c.oid = r.ev_class
UNION ALL
SELECT DISTINCT 4, CASE WHEN r.rulename = '_RETURN' THEN 'view' ELSE 'rule' END,
    CASE WHEN r.rulename = '_RETURN' THEN vn.nspname || '.' || v.relname ELSE r.rulename::text END
FROM pg_depend d JOIN register_table c ON c.oid = d.refobjid JOIN pg_rewrite r ON r.oid = d.objid
    JOIN pg_class v ON v.oid = r.ev_class JOIN pg_namespace vn ON vn.oid = v.relnamespace
WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND r.ev_class <> c.oid
UNION ALL
SELECT 5, 'policy', p.polname::text FROM pg_policy p JOIN register_table c ON c.oid = p.polrelid
UNION ALL
SELECT 6, 'row security', c.relname::text FROM register_table c WHERE c.relrowsecurity OR c.relforcerowsecurity
UNION ALL
SELECT 7, 'default', c.relname || '.' || a.attname FROM pg_attrdef ad JOIN register_table c ON c.oid = ad.adrelid
    JOIN pg_attribute a ON a.attrelid = ad.adrelid AND a.attnum = ad.adnum
UNION ALL
SELECT 8, 'constraint', co.conname::text FROM pg_constraint co JOIN register_table c ON c.oid IN (co.conrelid, co.confrelid)
WHERE NOT (co.contype = 'p' AND co.conrelid = c.oid AND co.conname = c.relname || '_pkey')
UNION ALL
SELECT 9, 'column', c.relname || '.' || a.attname FROM pg_attribute a JOIN register_table c ON c.oid = a.attrelid
WHERE a.attnum > 0 AND NOT a.attisdropped AND a.atttypid <> 'bigint'::regtype AND NOT EXISTS (
    SELECT 1 FROM citext_member m WHERE m.classid = 'pg_type'::regclass AND m.objid = a.atttypid)
UNION ALL
SELECT DISTINCT 10, 'index', i.relname::text FROM pg_index x JOIN register_table c ON c.oid = x.indrelid
    JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = i.oid
WHERE d.refclassid NOT IN ('pg_class'::regclass, 'pg_constraint'::regclass) AND NOT EXISTS (
    SELECT 1 FROM citext_member m WHERE m.classid = d.refclassid AND m.objid = d.refobjid)
    AND NOT (d.refclassid = 'pg_collation'::regclass AND d.refobjid IN (SELECT oid FROM pinyin_collation)
        AND EXISTS (SELECT 1 FROM own_index o WHERE o.name = i.relname AND o.relation = c.relname
            AND pg_get_indexdef(i.oid) = format('CREATE INDEX %I ON %I.%I ', o.name, current_schema(), o.relation)
                || o.definition))
UNION ALL
SELECT 11, 'table', kn.nspname || '.' || k.relname FROM pg_inherits h JOIN register_table c ON c.oid IN (h.inhparent, h.inhrelid)
    JOIN pg_class k ON k.oid = CASE WHEN c.oid = h.inhparent THEN h.inhrelid ELSE h.inhparent END
    JOIN pg_namespace kn ON kn.oid = k.relnamespace
UNION ALL
SELECT 12, 'function', p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')'
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
WHERE n.nspname = current_schema()
    AND NOT EXISTS (SELECT 1 FROM citext_member m WHERE m.classid = 'pg_proc'::regclass AND m.objid = p.oid)
    AND NOT EXISTS (
        SELECT 1 FROM own_function f JOIN pg_language l ON l.lanname = f.language
        WHERE f.name = p.proname AND f.arguments = pg_get_function_identity_arguments(p.oid)
            AND f.result = pg_get_function_result(p.oid) AND l.oid = p.prolang AND p.prokind = 'f'
            AND f.body = p.prosrc AND p.probin IS NULL AND f.definer = p.prosecdef
            AND f.settings = coalesce(p.proconfig, '{}') AND f.volatility = p.provolatile::text)
) found
ORDER BY rank, name)");

// pg_proc.provolatile's letters.
QString catalogueVolatility(Volatility volatility) {
    // The query compares this letter with provolatile as text, so a function whose body is right
    // but whose volatility was altered on the server is still listed.
    switch (volatility) {
        case Volatility::Volatile:
            return QStringLiteral("v");
        case Volatility::Stable:
            return QStringLiteral("s");
        case Volatility::Immutable:
            return QStringLiteral("i");
    }
    return {};
}

// The keys must be spelled like the columns of own_function: json_to_recordset leaves a column
// without its key NULL, a comparison with NULL never holds, and every function of the program
// would then be listed as foreign. Arguments and result are compared with the server's own printed
// form, so they need its type names, such as integer and not int.
QString functionsAsJson(const QList<ServerFunction>& functions) {
    QJsonArray list;
    for (const ServerFunction& function : functions) {
        // An empty settings list arrives as an empty array and equals the '{}' that the query puts
        // in place of a NULL proconfig. Several settings must stand in the order the server keeps
        // them, since arrays compare element by element.
        list.append(QJsonObject{{QStringLiteral("name"), function.name},
                                {QStringLiteral("arguments"), function.arguments},
                                {QStringLiteral("result"), function.result},
                                {QStringLiteral("language"), function.language},
                                {QStringLiteral("body"), function.body},
                                {QStringLiteral("definer"), function.securityDefiner},
                                {QStringLiteral("settings"), QJsonArray::fromStringList(function.settings)},
                                {QStringLiteral("volatility"), catalogueVolatility(function.volatility)}});
    }
    // JSON escapes the quotes and line breaks of a body and the server undoes that, so the body
    // can be compared with prosrc character for character.
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QString triggersAsJson(const QList<ServerTrigger>& triggers) {
    QJsonArray list;
    for (const ServerTrigger& trigger : triggers) {
        // The type is compared with pg_trigger.tgtype, a sum of bits: a row trigger (1) fired
        // before (2) an insert (4) has 7. A trigger equal in all four fields is still foreign when
        // it is disabled or has arguments, a column list or a WHEN condition, because the query
        // tests those on the server's side.
        list.append(QJsonObject{{QStringLiteral("name"), trigger.name},
                                {QStringLiteral("relation"), trigger.table},
                                {QStringLiteral("type"), trigger.catalogueType()},
                                {QStringLiteral("function"), trigger.function}});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// The query consults this list for indexes that depend on the pinyin collation. It puts "CREATE
// INDEX name ON schema.table " before the definition and compares the whole with pg_get_indexdef,
// so the definition has to begin right after the table name and be written as the server prints
// it.
QString indexesAsJson(const QList<ServerIndex>& indexes) {
    QJsonArray list;
    for (const ServerIndex& index : indexes) {
        list.append(QJsonObject{{QStringLiteral("name"), index.name},
                                {QStringLiteral("relation"), index.table},
                                {QStringLiteral("definition"), index.definition()}});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// The collation as the program's indexes and the lists use it: ICU's, of the server's own catalogue.
const QString kPinyinCollationFound = QStringLiteral(
    "SELECT EXISTS (SELECT 1 FROM pg_collation WHERE collname = ? AND collnamespace = 'pg_catalog'::regnamespace "
    "AND collprovider = 'i')");

// Building an index needs the table's owner and a server that takes writes.
const QString kIndexToMake = QStringLiteral(
    "SELECT NOT EXISTS (SELECT 1 FROM pg_class i JOIN pg_namespace n ON n.oid = i.relnamespace "
    "WHERE n.nspname = current_schema() AND i.relname = ?) "
    "AND pg_has_role(c.relowner, 'USAGE') AND NOT pg_is_in_recovery() "
    "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = "
    "?");

SchemaObjectKind kindOf(const QString& kind) {
    // These words repeat the kind literals of kForeignDefinitions. A new branch in that query
    // needs its entry here, or its findings come out as Other. The match is exact, so "event
    // trigger" is not taken for "trigger".
    static const QList<std::pair<QString, SchemaObjectKind>> kinds = {
        {QStringLiteral("event trigger"), SchemaObjectKind::EventTrigger},
        {QStringLiteral("trigger"), SchemaObjectKind::Trigger},
        {QStringLiteral("rule"), SchemaObjectKind::Rule},
        {QStringLiteral("view"), SchemaObjectKind::View},
        {QStringLiteral("policy"), SchemaObjectKind::Policy},
        {QStringLiteral("row security"), SchemaObjectKind::RowSecurity},
        {QStringLiteral("default"), SchemaObjectKind::ColumnDefault},
        {QStringLiteral("constraint"), SchemaObjectKind::Constraint},
        {QStringLiteral("column"), SchemaObjectKind::Column},
        {QStringLiteral("index"), SchemaObjectKind::Index},
        {QStringLiteral("table"), SchemaObjectKind::Table},
        {QStringLiteral("function"), SchemaObjectKind::Function},
    };
    for (const auto& [words, found] : kinds) {
        if (words == kind) {
            return found;
        }
    }
    return SchemaObjectKind::Other;
}

}  // namespace

// An empty list means nothing foreign was found. Otherwise the order is the query's: event
// triggers first, functions last, and by name within a rank.
QList<SchemaObject> foreignDefinitions(Connection& db, const ServerCode& code) {
    // The values are bound by position, in the order of the query's ? marks: functions, triggers,
    // indexes, then the collation name. Three of them are JSON texts, so two swapped lists would
    // still parse and merely match nothing.
    QSqlQuery rows = db.run(kForeignDefinitions, {functionsAsJson(code.functions), triggersAsJson(code.triggers),
                                                  indexesAsJson(code.indexes), pinyinCollation()});
    QList<SchemaObject> foreign;
    while (rows.next()) {
        foreign.append({kindOf(rows.value(0).toString()), rows.value(1).toString()});
    }
    return foreign;
}

bool hasPinyinCollation(Connection& db) {
    QSqlQuery found = db.run(kPinyinCollationFound, {pinyinCollation()});
    // SELECT EXISTS returns a row whether or not the collation is there, so the answer lies in the
    // value and not in the presence of a row. RecordExists also moves to that row, which value(0)
    // needs.
    return RecordExists(found) && found.value(0).toBool();
}

QList<ServerIndex> pinyinIndexesToMake(Connection& db) {
    QList<ServerIndex> missing;
    // An index that names a collation unknown to the server cannot be created, so without it there
    // is nothing to make.
    if (!hasPinyinCollation(db)) {
        return missing;
    }
    for (const ServerIndex& index : programCode().indexes) {
        // The index name is bound first because its ? stands in the inner NOT EXISTS, ahead of the
        // one for the table. The index is looked up by name alone: one of that name with another
        // definition counts as present.
        QSqlQuery toMake = db.run(kIndexToMake, {index.name, index.table});
        // A table that is not in the schema gives no row at all, and its index is skipped. With a
        // row, the value is true only if the index is absent, the role has the rights of the
        // table's owner and the server is not a standby.
        if (RecordExists(toMake) && toMake.value(0).toBool()) {
            missing << index;
        }
    }
    return missing;
}

}  // namespace pg

QList<SchemaObject> PgBackend::foreignDefinitions(Connection& db) const {
    // A register prepared for roles per operator holds their code too; an earlier one does not.
    pg::ServerCode code = pg::programCode();
    // Added to a local copy, so the program's own list stays as it is. Without these, a register
    // prepared for operator roles would have its own functions and triggers listed as foreign; on
    // an earlier register they do no harm, since absent code is not reported.
    code.functions += serveraccounts::preparedCode().functions;
    code.triggers += serveraccounts::preparedCode().triggers;
    // The pg:: is needed: inside this method the plain name finds the member, which takes no code
    // list.
    return pg::foreignDefinitions(db, code);
}

}  // namespace huji::store
