/*
 * Builds the statements that give a register its 证明表 on SQLite or a server, and carries
 * certificate rows into a copy. columns() fixes the column order of the table, and the index and
 * SQLite trigger statements serve twice: create() runs them and objects() reads the names out of
 * them. A new register goes straight to create(); an older one goes through addWhereMissing(),
 * which first makes the server function the triggers call. Preparing a server takes the same
 * pieces as text that can be run again, with preparationGrants() last.
 */
#include "store/certificateschema.h"

#include <QSet>
#include <QSqlQuery>

#include "store/connection.h"
#include "store/pgbackend.h"
#include "store/registercopy.h"
#include "store/schema.h"
#include "store/transaction.h"

namespace huji::store::certificateschema {

namespace {

const QString kTable = QStringLiteral("证明表");
// Pasted unescaped between single quotes in both engines' triggers, so it must hold no apostrophe,
// and no percent sign, which RAISE EXCEPTION reads as a placeholder.
const QString kRefused = QStringLiteral("已开具的证明不能修改或删除；撤回一份证明只能另写一行撤回记录");

// The serial with what the row records is the table's key: one issue and at most one withdrawal each.
// The year's running numbers are kept unique as well, and read from that index for the next one.
const QStringList& uniqueKeyStatements() {
    // With 操作 in the second key too, a withdrawal row can carry the year and running number of the
    // certificate it withdraws.
    static const QStringList statements = {
        QStringLiteral("CREATE UNIQUE INDEX 证明表_编号_唯一 ON 证明表 (编号, 操作)"),
        QStringLiteral("CREATE UNIQUE INDEX 证明表_年度_流水号_唯一 ON 证明表 (年度, 流水号, 操作)"),
    };
    return statements;
}

// The name is the fourth word of "CREATE UNIQUE INDEX 证明表_编号_唯一 ON ...", so those statements must
// keep single spaces and this word order.
QString indexNameOf(const QString& statement) {
    return statement.split(QLatin1Char(' ')).value(3);
}

QString sqliteTrigger(const QString& name, const QString& event) {
    return QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON 证明表 BEGIN SELECT RAISE(ABORT, '%3'); END")
        .arg(name, event, kRefused);
}

// A file's own guard. Whoever holds the file could drop them; the log's chain still names every
// certificate as it was issued.
const QStringList& sqliteTriggerStatements() {
    static const QStringList statements = {
        sqliteTrigger(QStringLiteral("证明表_不改"), QStringLiteral("UPDATE")),
        sqliteTrigger(QStringLiteral("证明表_不删"), QStringLiteral("DELETE")),
    };
    return statements;
}

// ifNotExists is joined straight to the table's name, so it is either empty or ends in a space.
QString createTableStatement(const Backend& backend, const QString& ifNotExists) {
    QStringList definitions;
    for (const QString& column : columns()) {
        definitions << column + QLatin1Char(' ') +
                           (holdsWholeNumbers(column) ? QStringLiteral("BIGINT") : backend.textColumnType());
    }
    if (!backend.rowKeyColumn().isEmpty()) {
        definitions << backend.rowKeyColumn();
    }
    return QStringLiteral("CREATE TABLE %1%2 (%3)").arg(ifNotExists, kTable, definitions.join(QStringLiteral(", ")));
}

// No RETURN is needed because the exception ends each call, which lets the row trigger and the
// statement trigger share this function.
pg::ServerFunction refusalFunction() {
    return {QStringLiteral("证明表_不改"),
            {},
            QStringLiteral("trigger"),
            QStringLiteral("plpgsql"),
            QStringLiteral("BEGIN RAISE EXCEPTION '%1' USING ERRCODE = '42501'; END").arg(kRefused),
            false,
            {}};
}

pg::ServerCode makeServerCode() {
    pg::ServerCode code;
    code.functions << refusalFunction();
    // A row trigger sees each change and removal; emptying the table at once is a statement's.
    code.triggers << pg::ServerTrigger{QStringLiteral("证明表_不改"),
                                       kTable,
                                       pg::TriggerTiming::Before,
                                       pg::TriggerEvent::Update | pg::TriggerEvent::Delete,
                                       true,
                                       refusalFunction().name}
                  << pg::ServerTrigger{QStringLiteral("证明表_不清空"), kTable, pg::TriggerTiming::Before,
                                       pg::TriggerEvent::Truncate,      false,  refusalFunction().name};
    return code;
}

// Runs as the owner, who may ask whose session it is (操作员), with the path pinned as the log's own.
pg::ServerFunction vouchFunction() {
    // session_user still names who logged in while the function runs as its owner; current_user
    // would name the owner. A null 经办人 counts as distinct and is refused, and the separate null
    // test stops a session with no operator from matching it. RETURN NEW lets the insert go on; a
    // null would silently skip the row.
    return {QStringLiteral("证明表_担保"),
            {},
            QStringLiteral("trigger"),
            QStringLiteral("plpgsql"),
            QStringLiteral(R"sql(
DECLARE
    操作者 text := 操作员(session_user);
BEGIN
    IF 操作者 IS NULL OR NEW.经办人 IS DISTINCT FROM 操作者::citext THEN
        RAISE EXCEPTION '证明表的经办人必须是登录的操作员' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
)sql"),
            true,
            {QStringLiteral("search_path=public, pg_temp")},
            pg::Volatility::Volatile};
}

pg::ServerCode makePreparedCode() {
    pg::ServerCode code;
    code.functions << vouchFunction();
    code.triggers << pg::ServerTrigger{QStringLiteral("证明表_担保"), kTable, pg::TriggerTiming::Before,
                                       pg::TriggerEvent::Insert,      true,   vouchFunction().name};
    return code;
}

// PostgreSQL has no CREATE TRIGGER IF NOT EXISTS, hence the block. A trigger of that name already
// on the table is left as it stands, even if its definition differs. The regclass cast fails
// without the table, so the table must come first.
QString madeOnce(const pg::ServerTrigger& trigger) {
    return QStringLiteral(
               "DO $prepare$ BEGIN IF NOT EXISTS (SELECT FROM pg_trigger WHERE tgname = '%1' AND tgrelid = "
               "'%2'::regclass) THEN %3; END IF; END $prepare$")
        .arg(trigger.name, trigger.table, trigger.createStatement());
}

// Overwrites the first 15 characters unchecked, so createStatement() must begin with exactly
// "CREATE FUNCTION".
QString madeOrReplaced(const pg::ServerFunction& function) {
    QString statement = function.createStatement();
    return statement.replace(0, QStringLiteral("CREATE FUNCTION").size(), QStringLiteral("CREATE OR REPLACE FUNCTION"));
}

// Only the role that owns the register's tables may add one, and only where the server takes writes.
bool mayAddTables(Connection& db) {
    if (!db.backend().isServer()) {
        return true;
    }
    // The owner of 户口表 stands for the register's owner, as 证明表 is not there yet to ask about.
    // Without 户口表 in the current schema there is no row, which reads as no.
    QSqlQuery owns = db.run(QStringLiteral(
        "SELECT pg_has_role(c.relowner, 'USAGE') AND NOT pg_is_in_recovery() FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = '户口表'"));
    return RecordExists(owns) && owns.value(0).toBool();
}

// A server register made before the table lacks the function its triggers call.
void createServerFunctions(Connection& db) {
    for (const pg::ServerFunction& function : serverCode().functions) {
        // to_regprocedure gives null for a missing function where a cast would raise an error, and
        // an error would spoil the transaction addWhereMissing() has open.
        QSqlQuery found = db.run(QStringLiteral("SELECT to_regprocedure(?) IS NOT NULL"), {function.signature()});
        if (!RecordExists(found) || !found.value(0).toBool()) {
            db.run(function.createStatement());
        }
    }
}

}  // namespace

QString tableName() {
    return kTable;
}

QStringList columns() {
    // keepIssuedRows() takes a row's key from places 0 and 1, so 编号 and 操作 must stay first.
    return {QStringLiteral("编号"),   QStringLiteral("操作"), QStringLiteral("年度"),     QStringLiteral("流水号"),
            QStringLiteral("校验码"), QStringLiteral("种类"), QStringLiteral("证明对象"), QStringLiteral("证明内容"),
            QStringLiteral("正文"),   QStringLiteral("时间"), QStringLiteral("经办人"),   QStringLiteral("工作站"),
            QStringLiteral("原因")};
}

bool holdsWholeNumbers(const QString& column) {
    // As numbers 9 sorts before 10; as text "10" would come first and the highest running number
    // would be misread.
    return column == QStringLiteral("年度") || column == QStringLiteral("流水号");
}

void create(Connection& db) {
    db.run(createTableStatement(db.backend(), QString()));
    // On a server, the change stamp's trigger and the refusing ones.
    for (const QString& statement : db.backend().tableSupport(kTable)) {
        db.run(statement);
    }
    for (const QString& statement : uniqueKeyStatements()) {
        db.run(statement);
    }
    if (!db.backend().isServer()) {
        for (const QString& statement : sqliteTriggerStatements()) {
            db.run(statement);
        }
    }
}

bool exists(Connection& db) {
    QSqlQuery found = db.run(db.backend().columnNamesStatement(), {kTable});
    return RecordExists(found);
}

bool addWhereMissing(Connection& db) {
    if (exists(db) || !mayAddTables(db)) {
        return false;
    }
    // The function comes before create(), whose server triggers refer to it, and the commit comes
    // last so that table, keys and guards appear together.
    Transaction transaction(db);
    if (db.backend().isServer()) {
        createServerFunctions(db);
    }
    create(db);
    transaction.commit();
    return true;
}

void keepIssuedRows(Connection& current, Connection& copy) {
    // A row's key: its serial and what it records.
    const auto keyOf = [](const QVariantList& row) {
        // The separator keeps the two parts from running into each other.
        return row.value(0).toString() + u'\x1f' + row.value(1).toString();
    };
    QSet<QString> copied;
    for (const QVariantList& row : tableRows(copy, RegisterTable::Certificates)) {
        copied.insert(keyOf(row));
    }
    // Compared by key alone: if the copy has only the 开具 row of 2027-000123 and the current
    // register also its 撤回 row, just the latter is added. A row the copy already has keeps the
    // copy's contents.
    QList<QVariantList> missing;
    for (const QVariantList& row : tableRows(current, RegisterTable::Certificates)) {
        if (!copied.contains(keyOf(row))) {
            missing << row;
        }
    }
    Transaction transaction(copy);
    insertRows(copy, RegisterTable::Certificates, missing);
    transaction.commit();
}

QList<SchemaObject> objects() {
    QList<SchemaObject> found = {{SchemaObjectKind::Table, kTable}};
    for (const QString& statement : uniqueKeyStatements()) {
        found.append({SchemaObjectKind::Index, indexNameOf(statement)});
    }
    for (const QString& statement : sqliteTriggerStatements()) {
        // "CREATE TRIGGER" is one word shorter than "CREATE UNIQUE INDEX", so the name is the
        // third word.
        found.append({SchemaObjectKind::Trigger, statement.split(QLatin1Char(' ')).value(2)});
    }
    return found;
}

const pg::ServerCode& serverCode() {
    static const pg::ServerCode code = makeServerCode();
    return code;
}

const pg::ServerCode& preparedCode() {
    static const pg::ServerCode code = makePreparedCode();
    return code;
}

QStringList preparationTableStatements() {
    static const PgBackend server;
    QStringList statements = {createTableStatement(server, QStringLiteral("IF NOT EXISTS "))};
    for (const QString& statement : uniqueKeyStatements()) {
        // Added here and not in the shared statements, where indexNameOf() would then return "IF"
        // as the name.
        statements << QString(statement).replace(QStringLiteral("UNIQUE INDEX"),
                                                 QStringLiteral("UNIQUE INDEX IF NOT EXISTS"));
    }
    for (const pg::ServerFunction& function : serverCode().functions) {
        statements << madeOrReplaced(function);
    }
    // Chosen by table from the whole program's code, so triggers on 证明表 defined elsewhere come
    // too; the functions they call must exist by then.
    for (const pg::ServerTrigger& trigger : pg::programCode().triggers) {
        if (trigger.table == kTable) {
            statements << madeOnce(trigger);
        }
    }
    return statements;
}

QString preparationGrants() {
    // Role names follow the database: "huji" gives "huji_owner" and "huji_operators", quoted by
    // %I. Both functions must exist before this runs. Revoking them from PUBLIC does not stop the
    // triggers, since PostgreSQL checks EXECUTE when a trigger is created, not when it fires.
    return QStringLiteral(R"sql(
DO $prepare$
DECLARE
    owner text := current_database() || '_owner';
BEGIN
    EXECUTE format('ALTER TABLE 证明表 OWNER TO %I', owner);
    EXECUTE 'REVOKE ALL ON 证明表 FROM PUBLIC';
    EXECUTE format('GRANT SELECT, INSERT ON 证明表 TO %I', current_database() || '_operators');
    EXECUTE format('ALTER FUNCTION 证明表_不改() OWNER TO %I', owner);
    EXECUTE format('ALTER FUNCTION 证明表_担保() OWNER TO %I', owner);
    EXECUTE 'REVOKE ALL ON FUNCTION 证明表_不改(), 证明表_担保() FROM PUBLIC';
END
$prepare$)sql");
}

}  // namespace huji::store::certificateschema
