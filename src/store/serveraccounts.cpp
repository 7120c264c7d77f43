/*
 * Turns a PostgreSQL register into one whose accounts are login roles of the server, and does the
 * account work on it afterwards. prepare() runs the list from preparationStatements() in one
 * transaction, then gives a role to each account that lacks one. Later calls are thin: a verifier
 * is made on this side, and a database function owned by the owner role checks the caller and does
 * the work. SQL and C++ both build a role's name from the database name, "_u" and the account's
 * 行号, so that row number is the one tie between an account and its role; change the pattern in
 * every place or in none.
 */
#include "store/serveraccounts.h"

#include <libpq-fe.h>

#include <QSqlQuery>

#include "store/backend.h"
#include "store/certificateschema.h"
#include "store/errors.h"
#include "store/passwords.h"
#include "store/pgprogramcode.h"
#include "store/schema.h"
#include "store/serverlogin.h"
#include "store/theregister.h"
#include "store/transaction.h"

namespace huji::store::serveraccounts {

namespace {

constexpr int kGatePasswordBytes = 18;

// The roles are named after the database, so that one server may keep several offices' registers.
const QString kRoles = QStringLiteral(R"sql(
DO $prepare$
DECLARE
    prefix text := current_database();
    made text;
BEGIN
    FOREACH made IN ARRAY ARRAY['_owner', '_operators', '_admins'] LOOP
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = prefix || made) THEN
            EXECUTE format('CREATE ROLE %I NOLOGIN', prefix || made);
        END IF;
    END LOOP;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = prefix || '_gate') THEN
        EXECUTE format('CREATE ROLE %I LOGIN', prefix || '_gate');
    END IF;
    EXECUTE format('ALTER ROLE %I NOLOGIN CREATEROLE', prefix || '_owner');
    EXECUTE format('GRANT %I TO %I', prefix || '_operators', prefix || '_admins');
    EXECUTE format('GRANT %I, %I TO %I WITH ADMIN OPTION', prefix || '_operators', prefix || '_admins',
                   prefix || '_owner');
END
$prepare$)sql");

// Whatever the earlier shared role owned in this database passes to the owner, the database itself too,
// so that role keeps no right of its own here.
const QString kOwnership = QStringLiteral(R"sql(
DO $prepare$
DECLARE
    owner text := current_database() || '_owner';
    earlier text;
    object text;
BEGIN
    SELECT tableowner INTO earlier FROM pg_tables WHERE schemaname = 'public' AND tablename = '户口表';
    IF earlier IS NOT NULL AND earlier <> owner
       AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = earlier) THEN
        EXECUTE format('REASSIGN OWNED BY %I TO %I', earlier, owner);
    END IF;
    FOREACH object IN ARRAY ARRAY['户口表', '人口表', '用户表', '户迁出表', '人迁出表', '操作日志'] LOOP
        EXECUTE format('ALTER TABLE %I OWNER TO %I', object, owner);
        EXECUTE format('REVOKE ALL ON %I FROM PUBLIC', object);
    END LOOP;
    EXECUTE format('ALTER SEQUENCE 户籍变更号 OWNER TO %I', owner);
    EXECUTE format('ALTER FUNCTION 户籍变更号_加一() OWNER TO %I', owner);
    EXECUTE format('ALTER DATABASE %I OWNER TO %I', current_database(), owner);
    EXECUTE format('ALTER SCHEMA public OWNER TO %I', owner);
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE 'REVOKE ALL ON SCHEMA public FROM PUBLIC';
END
$prepare$)sql");

// The functions run with the owner's rights, so the tables they name must not depend on the
// caller's own search_path. pg_temp stands last on purpose: left out, PostgreSQL would search it
// first for tables, and a session's temporary 用户表 would be read in place of the real one.
const QStringList kPinnedPath = {QStringLiteral("search_path=public, pg_temp")};

pg::ServerFunction ownersFunction(const QString& name, const QString& arguments, const QString& result,
                                  const QString& language, const QString& body, pg::Volatility volatility) {
    return {name, arguments, result, language, body, true, kPinnedPath, volatility};
}

// The register's time zone is the database's own setting, which only its owner changes: a session
// may set another for itself, and the log's times would move with it.
pg::ServerFunction timeZoneFunction() {
    // 'TimeZone=' is nine characters long, so substr from 10 leaves the value alone:
    // 'TimeZone=Asia/Shanghai' gives 'Asia/Shanghai'. The test setrole = 0 keeps the setting made
    // for the whole database and passes over those made for a single role. With no such setting
    // the zone is UTC.
    return ownersFunction(QStringLiteral("操作日志_时区"), {}, QStringLiteral("text"), QStringLiteral("sql"),
                          QStringLiteral(R"sql(
SELECT coalesce((SELECT substr(s.setting, 10) FROM pg_db_role_setting r, unnest(r.setconfig) AS s(setting)
                 WHERE r.setrole = 0 AND s.setting LIKE 'TimeZone=%'
                   AND r.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())),
                'UTC')
)sql"),
                          pg::Volatility::Stable);
}

// The session's account: the name of the 用户表 row whose role logged in; empty for any other role.
pg::ServerFunction operatorFunction() {
    // The reverse of 账户角色: in a database named huji, 'huji_u7' gives the name in row 7. The role
    // is an argument, and the log's trigger passes session_user, because current_user inside a
    // function that runs as the owner is the owner and not the one who logged in.
    return ownersFunction(QStringLiteral("操作员"), QStringLiteral("\"角色\" text"), QStringLiteral("text"),
                          QStringLiteral("sql"), QStringLiteral(R"sql(
SELECT 用户名::text FROM 用户表 WHERE current_database() || '_u' || 行号 = 角色
)sql"),
                          pg::Volatility::Stable);
}

// The cast to citext makes the comparison ignore case, so 'Admin' and 'admin' find the same
// account. The result is null when no row matches, which roleOf() and 账户_改密码 both take to mean
// that there is no such account.
pg::ServerFunction roleFunction() {
    return ownersFunction(QStringLiteral("账户角色"), QStringLiteral("\"名\" text"), QStringLiteral("text"),
                          QStringLiteral("sql"), QStringLiteral(R"sql(
SELECT current_database() || '_u' || 行号 FROM 用户表 WHERE 用户名 = 名::citext ORDER BY 行号 LIMIT 1
)sql"),
                          pg::Volatility::Stable);
}

// The times are compared as text. That gives the order of time only because 排序时间 is written with
// zero-padded fields, largest unit first, as the log's trigger demands; 自 must have the same form.
// The bound itself is included, and the newest rows come first, so 至多 cuts off the oldest.
pg::ServerFunction recentLoginsFunction() {
    return ownersFunction(QStringLiteral("近来登录"), QStringLiteral("\"名\" text, \"自\" text, \"至多\" integer"),
                          QStringLiteral("TABLE(\"操作\" text, \"排序时间\" text)"), QStringLiteral("sql"),
                          QStringLiteral(R"sql(
SELECT l.操作::text, l.排序时间::text FROM 操作日志 l
WHERE l.对象 = 名::citext AND l.操作 IN ('登录', '登录失败') AND l.排序时间 >= 自::citext
ORDER BY l.行号 DESC LIMIT 至多
)sql"),
                          pg::Volatility::Stable);
}

// Separate subqueries make this return one row even when the log is empty, with 序号 and 哈希 null.
// now() is the start of the transaction, and the log's trigger compares a new row with its own
// now(), so a writer has to read the chain's end and insert its row in the same transaction, or
// the second may have changed in between.
pg::ServerFunction chainEndFunction() {
    return ownersFunction(QStringLiteral("操作日志_链尾"), {},
                          QStringLiteral("TABLE(\"序号\" bigint, \"哈希\" text, \"此刻\" text)"), QStringLiteral("sql"),
                          QStringLiteral(R"sql(
SELECT (SELECT l.序号 FROM 操作日志 l ORDER BY l.行号 DESC LIMIT 1),
       (SELECT l.哈希::text FROM 操作日志 l ORDER BY l.行号 DESC LIMIT 1),
       to_char(now() AT TIME ZONE 操作日志_时区(), 'YYYY-MM-DD HH24:MI:SS')
)sql"),
                          pg::Volatility::Stable);
}

// Whatever a workstation sends, a log row stands only with the server's number and time and, but for
// a refused login, the logged-in operator's name.
pg::ServerFunction vouchFunction() {
    // The trigger fills in nothing; it compares what was sent and refuses a row that differs. The
    // advisory lock lasts until the transaction ends, so two writers cannot both take the same
    // last number: after 41 only 42 passes, and the first row of an empty log must be 1. The two
    // time columns hold one moment in two forms, such as '2024-03-05 09:07:02' in 排序时间 and
    // '2024-3-5 9:07:02' in 时间. A session whose role belongs to no account, as the gate's does,
    // can add only 登录失败 rows.
    return ownersFunction(QStringLiteral("操作日志_担保"), {}, QStringLiteral("trigger"), QStringLiteral("plpgsql"),
                          QStringLiteral(R"sql(
DECLARE
    上一条 bigint;
    此刻 timestamp := now() AT TIME ZONE 操作日志_时区();
    操作者 text := 操作员(session_user);
BEGIN
    PERFORM pg_advisory_xact_lock(1752525417);
    SELECT l.序号 INTO 上一条 FROM 操作日志 l ORDER BY l.行号 DESC LIMIT 1;
    IF NEW.序号 IS DISTINCT FROM coalesce(上一条, 0) + 1 THEN
        RAISE EXCEPTION '操作日志的序号由服务器决定，应为 %', coalesce(上一条, 0) + 1 USING ERRCODE = '42501';
    END IF;
    IF NEW.排序时间 IS DISTINCT FROM to_char(此刻, 'YYYY-MM-DD HH24:MI:SS')::citext
       OR NEW.时间 IS DISTINCT FROM to_char(此刻, 'YYYY-FMMM-FMDD FMHH24:MI:SS')::citext THEN
        RAISE EXCEPTION '操作日志的时间由服务器决定' USING ERRCODE = '42501';
    END IF;
    IF 操作者 IS NULL AND NEW.操作 IS DISTINCT FROM '登录失败'::citext THEN
        RAISE EXCEPTION '只有登录的操作员才能写入操作日志' USING ERRCODE = '42501';
    END IF;
    IF 操作者 IS NOT NULL AND NEW.用户 IS DISTINCT FROM 操作者::citext THEN
        RAISE EXCEPTION '操作日志的用户必须是登录的操作员 %', 操作者 USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
)sql"),
                          pg::Volatility::Volatile);
}

// Account work: administrators only, checked again inside, since the function runs as the owner.
const QString kAdministratorsOnly = QStringLiteral(R"sql(
    IF NOT pg_has_role(session_user, current_database() || '_admins', 'MEMBER') THEN
        RAISE EXCEPTION '只有管理员才能管理用户' USING ERRCODE = '42501';
    END IF;)sql");
// PostgreSQL stores a string that already has the form of a SCRAM verifier as it is, but takes
// other text for a plain password and hashes it itself. This check refuses such text, so a caller
// that skips verifierOf() gets an error instead of handing over a password that seems to work.
const QString kVerifiersOnly = QStringLiteral(R"sql(
    IF 验证码 NOT LIKE 'SCRAM-SHA-256$%' THEN
        RAISE EXCEPTION '密码只能以 SCRAM 验证码交给服务器' USING ERRCODE = '22023';
    END IF;)sql");

// Puts the checks ahead of the work, so a refused call changes nothing. Initial values in the
// declarations are worked out even before the checks. The three texts go in through one arg()
// call, which replaces all the markers in a single pass; chained calls would search the inserted
// SQL for markers as well.
pg::ServerFunction accountFunction(const QString& name, const QString& arguments, const QString& result,
                                   const QString& declarations, const QString& checks, const QString& work) {
    return ownersFunction(name, arguments, result, QStringLiteral("plpgsql"),
                          QStringLiteral("\nDECLARE%1\nBEGIN%2\n%3\nEND\n").arg(declarations, checks, work),
                          pg::Volatility::Volatile);
}

// The row goes in first because its new 行号 names the role: row 7 in database huji gets huji_u7. 密码
// stays empty, as the verifier lives in the role alone. Both steps belong to the caller's
// transaction, so a CREATE ROLE that fails takes the new row with it. The owner can do this
// through the CREATEROLE and ADMIN OPTION given in kRoles.
pg::ServerFunction addAccountFunction() {
    return accountFunction(
        QStringLiteral("账户_添加"), QStringLiteral("\"名\" text, \"验证码\" text"), QStringLiteral("void"),
        QStringLiteral("\n    行 bigint;"), kAdministratorsOnly + kVerifiersOnly,
        QStringLiteral(R"sql(    INSERT INTO 用户表 (用户名, 密码) VALUES (名, '') RETURNING 行号 INTO 行;
    EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', current_database() || '_u' || 行, 验证码,
                   current_database() || '_operators');
    IF 名::citext = 'admin'::citext THEN
        EXECUTE format('GRANT %I TO %I', current_database() || '_admins', current_database() || '_u' || 行);
    END IF;)sql"));
}

pg::ServerFunction changePasswordFunction() {
    return accountFunction(QStringLiteral("账户_改密码"), QStringLiteral("\"名\" text, \"验证码\" text"),
                           QStringLiteral("void"), QStringLiteral("\n    角色 text := 账户角色(名);"),
                           kAdministratorsOnly + kVerifiersOnly, QStringLiteral(R"sql(    IF 角色 IS NULL THEN
        RAISE EXCEPTION '系统中无此用户' USING ERRCODE = 'P0002';
    END IF;
    EXECUTE format('ALTER ROLE %I PASSWORD %L', 角色, 验证码);)sql"));
}

// The deleted row's 行号 is needed to name the role, so the delete comes first and its RETURNING
// value also tells whether the account existed. If DROP ROLE then fails, for example because the
// role owns an object, the error undoes the delete too. The name admin is refused in any letter
// case.
pg::ServerFunction removeAccountFunction() {
    return accountFunction(QStringLiteral("账户_删除"), QStringLiteral("\"名\" text"), QStringLiteral("void"),
                           QStringLiteral("\n    行 bigint;"), kAdministratorsOnly,
                           QStringLiteral(R"sql(    IF 名::citext = 'admin'::citext THEN
        RAISE EXCEPTION '不能删除admin' USING ERRCODE = '42501';
    END IF;
    DELETE FROM 用户表 WHERE 用户名 = 名::citext RETURNING 行号 INTO 行;
    IF 行 IS NULL THEN
        RAISE EXCEPTION '系统中无此用户' USING ERRCODE = 'P0002';
    END IF;
    EXECUTE format('DROP ROLE %I', current_database() || '_u' || 行);)sql"));
}

// Unlike 账户_删除, this uses DROP ROLE IF EXISTS, so one account without a role does not stop the
// whole clearing. The count is of deleted rows, not of dropped roles.
pg::ServerFunction removeAllFunction() {
    return accountFunction(
        QStringLiteral("账户_清空"), {}, QStringLiteral("integer"),
        QStringLiteral("\n    行 bigint;\n    删除 integer := 0;"), kAdministratorsOnly,
        QStringLiteral(R"sql(    FOR 行 IN DELETE FROM 用户表 WHERE 用户名 <> 'admin'::citext RETURNING 行号 LOOP
        EXECUTE format('DROP ROLE IF EXISTS %I', current_database() || '_u' || 行);
        删除 := 删除 + 1;
    END LOOP;
    RETURN 删除;)sql"));
}

// A function added to this file's list must also be entered by hand in the array in kGrants.
// Otherwise it stays with the role that ran the preparation instead of passing to the owner, and
// PostgreSQL's default lets PUBLIC execute it. A change of arguments must be repeated there too,
// since functions are named by their signatures.
pg::ServerCode makePreparedCode() {
    pg::ServerCode code;
    // In the order they are made: each names only those before it.
    code.functions = {timeZoneFunction(),      operatorFunction(), roleFunction(),       recentLoginsFunction(),
                      chainEndFunction(),      vouchFunction(),    addAccountFunction(), changePasswordFunction(),
                      removeAccountFunction(), removeAllFunction()};
    code.triggers = {{QStringLiteral("操作日志_担保"), QStringLiteral("操作日志"), pg::TriggerTiming::Before,
                      pg::TriggerEvent::Insert, true, QStringLiteral("操作日志_担保")}};
    // The certificate code joins the same lists, so preparationStatements() makes all functions
    // before the first trigger; its rights come separately, from
    // certificateschema::preparationGrants().
    code.functions += certificateschema::preparedCode().functions;
    code.triggers += certificateschema::preparedCode().triggers;
    return code;
}

// Made again on every run, so that a register prepared by an earlier version gets today's code.
QString madeOrReplaced(const pg::ServerFunction& function) {
    // The replacement goes by position and not by search, so createStatement() must begin with
    // exactly "CREATE FUNCTION". Replacing keeps a function's owner and grants, but PostgreSQL
    // refuses it when the result type or an argument's name has changed; such a change needs a
    // DROP first.
    QString statement = function.createStatement();
    return statement.replace(0, QStringLiteral("CREATE FUNCTION").size(), QStringLiteral("CREATE OR REPLACE FUNCTION"));
}

// A trigger already on the table is left as it stands, because a plain CREATE TRIGGER would fail
// on the second run. A new body for the trigger's function therefore reaches an older register,
// but a changed timing or event does not. The names are put between single quotes unescaped and so
// must contain none.
QString triggerMadeOnce(const pg::ServerTrigger& trigger) {
    return QStringLiteral(
               "DO $prepare$ BEGIN IF NOT EXISTS (SELECT FROM pg_trigger WHERE tgname = '%1' AND tgrelid = "
               "'%2'::regclass) THEN %3; END IF; END $prepare$")
        .arg(trigger.name, trigger.table, trigger.createStatement());
}

// Each group gets what its screens need. Operators write the register's tables, read the accounts
// (which hold no secret here) and only append to the log; the gate only asks.
const QString kGrants = QStringLiteral(R"sql(
DO $prepare$
DECLARE
    prefix text := current_database();
    owner text := prefix || '_owner';
    operators text := prefix || '_operators';
    admins text := prefix || '_admins';
    gate text := prefix || '_gate';
    function text;
BEGIN
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I, %I', prefix, operators, gate);
    EXECUTE format('GRANT USAGE ON SCHEMA public TO %I, %I', operators, gate);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON 户口表, 人口表, 户迁出表, 人迁出表 TO %I', operators);
    EXECUTE format('GRANT SELECT ON 用户表 TO %I', operators);
    EXECUTE format('GRANT SELECT, INSERT ON 操作日志 TO %I', operators);
    EXECUTE format('GRANT INSERT ON 操作日志 TO %I', gate);
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE 户籍变更号 TO %I, %I', operators, gate);
    EXECUTE format('ALTER DATABASE %I SET TimeZone = %L', prefix, current_setting('TimeZone'));
    FOREACH function IN ARRAY ARRAY['操作日志_时区()', '操作员(text)', '账户角色(text)', '近来登录(text, text, integer)',
                                    '操作日志_链尾()', '操作日志_担保()', '账户_添加(text, text)',
                                    '账户_改密码(text, text)', '账户_删除(text)', '账户_清空()'] LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO %I', function, owner);
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', function);
    END LOOP;
    EXECUTE format('GRANT EXECUTE ON FUNCTION 账户角色(text), 近来登录(text, text, integer), 操作日志_链尾() TO %I, %I',
                   operators, gate);
    EXECUTE format('GRANT EXECUTE ON FUNCTION 账户_添加(text, text), 账户_改密码(text, text), 账户_删除(text), '
                   '账户_清空() TO %I', admins);
END
$prepare$)sql");

// Accounts that have no role yet: every account of a register made before, and admin's of a new one.
const QString kAccountsWithoutRole = QStringLiteral(
    "SELECT 行号, 用户名 FROM 用户表 u WHERE NOT EXISTS "
    "(SELECT FROM pg_roles WHERE rolname = current_database() || '_u' || u.行号) ORDER BY 行号");

// Role statements cannot take bound values: the server quotes the name and the verifier itself.
void runFormatted(Connection& db, const QString& format, const QVariantList& values) {
    QSqlQuery statement = db.run(format, values);
    RecordExists(statement);
    db.run(statement.value(0).toString());
}

// Does for an existing row what 账户_添加 does for a new one, and must stay in step with it: the same
// role name, the same group, and the administrators' group for admin in any letter case.
void giveRole(Connection& db, qint64 row, const QString& name, const QString& verifier) {
    runFormatted(db,
                 QStringLiteral("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', "
                                "current_database() || '_u' || ?, ?::text, current_database() || '_operators')"),
                 {row, verifier});
    if (name.compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0) {
        runFormatted(db,
                     QStringLiteral("SELECT format('GRANT %I TO %I', current_database() || '_admins', "
                                    "current_database() || '_u' || ?)"),
                     {row});
    }
}

bool gateExists(Connection& db) {
    QSqlQuery found = db.run(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = current_database() || '_gate'"));
    return RecordExists(found);
}

QString gateName(Connection& db) {
    QSqlQuery name = db.run(QStringLiteral("SELECT current_database() || '_gate'"));
    RecordExists(name);
    return name.value(0).toString();
}

void giveGateAPassword(Connection& db, const QString& password) {
    runFormatted(db,
                 QStringLiteral("SELECT format('ALTER ROLE %I PASSWORD %L', current_database() || '_gate', ?::text)"),
                 {verifierOf(db, password)});
}

}  // namespace

// The sign of a prepared register is the function 账户角色(text) itself, so renaming it or changing
// its argument makes a prepared register look like one with a shared role. to_regprocedure gives
// null for an unknown function where a direct call would raise an error. SQLite has no such
// function and is answered before the query.
bool rolesPerOperator(Connection& db) {
    if (!db.backend().isServer()) {
        return false;
    }
    return db.answerOnce(QStringLiteral("rolesPerOperator"), [&] {
        QSqlQuery found = db.run(QStringLiteral("SELECT to_regprocedure('账户角色(text)') IS NOT NULL"));
        return RecordExists(found) && found.value(0).toBool();
    });
}

// Selecting a scalar function yields a row even for an unknown name, so it is the null in that row
// that means there is no account.
std::optional<QString> roleOf(Connection& db, const QString& name) {
    QSqlQuery role = db.run(QStringLiteral("SELECT 账户角色(?)"), {name});
    if (!RecordExists(role) || role.isNull(0)) {
        return std::nullopt;
    }
    return role.value(0).toString();
}

// The test is a real login: a second connection is opened as the role and closed again when the
// block ends. Neither db nor the login kept for this process changes. Only LoginRefusedError
// counts as a no; any other failure goes on to the caller, so an unreachable server is not
// reported as a wrong password.
bool serverAccepts(Connection& db, const QString& role, const QString& password) {
    try {
        Connection as(db.backend(), db.where(), true, ServerLogin{role, password});
        return true;
    } catch (const LoginRefusedError&) {
        return false;
    }
}

// Each call takes a new random salt, so two verifiers of the same password differ. Comparing them
// tells nothing; serverAccepts() is the way to test a password.
QString verifierOf(Connection& db, const QString& password) {
    // toUtf8() would put a replacement for half a surrogate pair, and the verifier would then
    // belong to a password other than the one typed.
    if (!password.isValidUtf16()) {
        throw StoreError(QStringLiteral("密码中有不完整的字符，没有保存"));
    }
    // The cast cannot check what the handle is, so db must be a connection to PostgreSQL and not
    // to the SQLite file.
    PGconn* connection = static_cast<PGconn*>(db.driverHandle());
    if (connection == nullptr) {
        throw StoreError(QStringLiteral("无法为新密码生成服务器的验证码"));
    }
    const QByteArray utf8 = password.toUtf8();
    // For SCRAM the verifier does not depend on the role's name.
    char* verifier = PQencryptPasswordConn(connection, utf8.constData(), "", "scram-sha-256");
    if (verifier == nullptr) {
        throw StoreError(QStringLiteral("无法为新密码生成服务器的验证码：%1")
                             .arg(QString::fromUtf8(PQerrorMessage(connection)).trimmed()));
    }
    // The text is copied before libpq's buffer is freed. A verifier is plain ASCII, so reading it
    // as Latin-1 loses nothing.
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}

void addAccount(Connection& db, const QString& name, const QString& password) {
    db.run(QStringLiteral("SELECT 账户_添加(?, ?)"), {name, verifierOf(db, password)});
}

// Sessions already open go on, since PostgreSQL looks at the password only at login. A process
// that changes its own account's password has to give the new one to setServerLogin(), or its
// later connections will still offer the old.
void changePassword(Connection& db, const QString& name, const QString& password) {
    db.run(QStringLiteral("SELECT 账户_改密码(?, ?)"), {name, verifierOf(db, password)});
}

void removeAccount(Connection& db, const QString& name) {
    db.run(QStringLiteral("SELECT 账户_删除(?)"), {name});
}

int removeAllButAdmin(Connection& db) {
    QSqlQuery removed = db.run(QStringLiteral("SELECT 账户_清空()"));
    return RecordExists(removed) ? removed.value(0).toInt() : 0;
}

// On an empty log the nulls turn into sequence 0 and an empty hash, so sequence + 1 is the number
// the trigger expects for the first row as well as for later ones. Use the result within the
// transaction that read it.
ChainEnd chainEnd(Connection& db) {
    QSqlQuery end = db.run(QStringLiteral("SELECT 序号, 哈希, 此刻 FROM 操作日志_链尾()"));
    RecordExists(end);
    return {end.value(0).toLongLong(), end.value(1).toString(), end.value(2).toString()};
}

const pg::ServerCode& preparedCode() {
    static const pg::ServerCode code = makePreparedCode();
    return code;
}

// The order carries the work: the owner role must exist before it is given the tables, and
// functions before the triggers and grants that name them. Giving accounts their roles and the
// gate its password is not in this list; prepare() does both afterwards.
QStringList preparationStatements() {
    // A register made before certificates were issued gets their table before it is handed to the owner.
    QStringList statements = QStringList{kRoles} + certificateschema::preparationTableStatements() << kOwnership;
    for (const pg::ServerFunction& function : preparedCode().functions) {
        statements << madeOrReplaced(function);
    }
    for (const pg::ServerTrigger& trigger : preparedCode().triggers) {
        statements << triggerMadeOnce(trigger);
    }
    // The old hashes are wiped because the roles' verifiers decide from now on. A verifier cannot
    // be made from a hash, which is why accounts without a role start again with the initial
    // password. Rows already empty are not written again on a later run.
    return statements << kGrants << certificateschema::preparationGrants()
                      << QStringLiteral("UPDATE 用户表 SET 密码 = '' WHERE 密码 <> ''");
}

Preparation prepare(const RegisterLocation& location, const QString& initialPassword) {
    const Backend& backend = registerBackend();
    Preparation done;
    // This comes before the transaction below, so a new register remains even if the preparation
    // then fails. The next run finds it there and reports madeRegister as false.
    if (backend.registerMissing(location)) {
        createRegister(backend, location, hashPassword(initialPassword));
        done.madeRegister = true;
    }
    verifyRegister(backend, location);
    Connection db(backend, location);
    Transaction transaction(db);
    // Asked before the statements run, because kRoles makes the gate and the answer afterwards
    // would be yes in every case.
    const bool gateMadeNow = !gateExists(db);
    for (const QString& statement : preparationStatements()) {
        db.run(statement);
    }
    QSqlQuery accounts = db.run(kAccountsWithoutRole);
    QList<std::pair<qint64, QString>> found;
    // The rows are read to the end first, so that giveRole() does not run statements on this
    // connection while the query is still being read.
    while (accounts.next()) {
        found.append({accounts.value(0).toLongLong(), accounts.value(1).toString()});
    }
    // One verifier serves all of these accounts, as they share the initial password. On a run that
    // finds no account without a role none is made.
    const QString verifier = found.isEmpty() ? QString() : verifierOf(db, initialPassword);
    for (const auto& [row, name] : found) {
        giveRole(db, row, name, verifier);
        done.accountsGivenRoles << name;
    }
    done.gateRole = gateName(db);
    // A gate that existed before keeps its password, since the workstations already hold it, and
    // gatePassword stays empty. A new one is returned in plain text only here: the server keeps
    // just its verifier, so it cannot be read back later.
    if (gateMadeNow) {
        done.gatePassword = randomSecret(kGatePasswordBytes);
        giveGateAPassword(db, done.gatePassword);
    }
    // PostgreSQL treats role and ownership statements as part of the transaction, so nothing made
    // since it began lasts without this commit.
    transaction.commit();
    return done;
}

}  // namespace huji::store::serveraccounts
