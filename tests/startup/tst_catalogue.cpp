// The register's catalogue at start-up: only the program's own code runs on and around its tables,
// told by what it is, not by its name.
#include <QSqlQuery>
#include <memory>

#include "app/launch.h"
#include "store/backend.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/pgcatalogue.h"
#include "store/pgprogramcode.h"
#include "store/schema.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::SchemaObject;
using store::SchemaObjectKind;
using store::pg::ServerFunction;
using store::pg::ServerTrigger;
using store::pg::TriggerEvent;
using store::pg::TriggerTiming;

namespace {

// Each case starts from a fresh register, changes its schema with plain SQL through runOnRegister
// and then asks the program what it makes of the result. Two of the tables of cases go through
// launch(): a foreign object must give one warning that names its kind and name, no login screen
// and an unchanged register, while the program's own objects must let the start through to the
// login. The third skips the start and calls foreignDefinitions directly, once with programCode()
// and once with a copy that has extra entries. The last test also runs on a file register and
// checks only the wording.
const char* const kOnlyOnServer = "the catalogue is the server's; a file's schema is checked by name (tst_hostile)";

// The server's reason when a statement fails, empty when all ran.
QString runOnRegister(const QStringList& statements) {
    // The statements run in order and stop at the first that throws, so those before it have
    // already been executed when a reason comes back. Callers must check for an empty result
    // before going on, or a failed setup would be judged as if the change were in place.
    try {
        store::Connection db = store::OpenDatabase();
        for (const QString& statement : statements) {
            db.run(statement);
        }
    } catch (const store::StoreError& error) {
        return error.message();
    }
    return {};
}

// The refusal as the operator reads it.
QString refusalOf(const QString& kind, const QString& name) {
    // The three values go in through one arg() call, which fills all places at once. A register
    // description or object name that itself holds something like %2 is therefore left as it is
    // and not filled in again.
    return QStringLiteral("%1 中有本系统没有建立的%2“%3”，程序不使用这个数据库，也没有改动它")
        .arg(store::registerDescription(), kind, name);
}

// Turns objects into lines of kind number and name, so that QCOMPARE can compare whole lists and
// print what differs. The order of the list is kept and so is part of the comparison. The name is
// filled in last, so a percent sign in it cannot be taken for a place.
QStringList described(const QList<SchemaObject>& objects) {
    QStringList words;
    for (const SchemaObject& object : objects) {
        words << QStringLiteral("%1 %2").arg(static_cast<int>(object.kind)).arg(object.name);
    }
    return words;
}

// Entries other engineers are to add: a stable SECURITY DEFINER function with arguments and pinned settings
// (its body holding the quotes that would end a plainly quoted one, and lines), and a row trigger
// that runs before each row of the log is written.
ServerFunction clearingFunction() {
    // The values are name, arguments, return type, language, body, security definer, settings and
    // volatility. The body holds both $$ and a single quote, so createStatement() has to choose a
    // quoting that neither ends early. Changing a value here means changing the statements in
    // laterEntriesAreComparedByDefinition_data that repeat it, above all the one that replaces the
    // body.
    return {QStringLiteral("清除用户"),
            QStringLiteral("\"名字\" citext, \"保留\" integer"),
            QStringLiteral("integer"),
            QStringLiteral("plpgsql"),
            QStringLiteral("BEGIN\n    -- 名字里可能有 $$ 和 '\n    RETURN 保留;\nEND"),
            true,
            {QStringLiteral("search_path=pg_catalog, public"), QStringLiteral("lock_timeout=1000")},
            store::pg::Volatility::Stable};
}

ServerFunction logTimeFunction() {
    // The function returns NEW because a BEFORE row trigger in PostgreSQL writes the row it
    // returns, and a null would skip the insert. Volatility is not given, so the entry takes the
    // default of ServerFunction.
    return {QStringLiteral("记日志时间"),
            {},
            QStringLiteral("trigger"),
            QStringLiteral("plpgsql"),
            QStringLiteral("BEGIN NEW.时间 := now()::text; RETURN NEW; END"),
            true,
            {QStringLiteral("search_path=pg_catalog, public")}};
}

ServerTrigger logTimeTrigger() {
    // The true stands for firing on each row; a data row below swaps it for FOR EACH STATEMENT and
    // expects a refusal. The function's name is taken from logTimeFunction(), so the two entries
    // cannot drift apart.
    return {
        QStringLiteral("操作日志_时间"), QStringLiteral("操作日志"), TriggerTiming::Before, TriggerEvent::Insert, true,
        logTimeFunction().name};
}

store::pg::ServerCode codeWithLaterEntries() {
    // This is a copy, so the added entries stay out of what programCode() returns. The test relies
    // on that when it compares the same database against both lists.
    store::pg::ServerCode code = store::pg::programCode();
    code.functions << clearingFunction() << logTimeFunction();
    code.triggers << logTimeTrigger();
    return code;
}

}  // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each test function, so
// every row has a register of its own and no schema change reaches the next one. The screens are
// installed once for the whole class, before the first launch().
class CatalogueTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void foreignCodeIsRefusedAndNothingWritten_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        const QString stampTrigger = QStringLiteral("人口表_变更");
        const QString dropStampTrigger = QStringLiteral("DROP TRIGGER 人口表_变更 ON 人口表");
        // Functions are reported with their argument list, here an empty one, because PostgreSQL
        // tells functions of one name apart by their argument types. Triggers are reported by bare
        // name.
        const QString stampFunction = QStringLiteral("户籍变更号_加一()");
        const QString otherSchema = QStringLiteral("CREATE SCHEMA 其他");
        QTest::newRow("rule on a register table")
            << QStringList{QStringLiteral("CREATE RULE 清空用户 AS ON INSERT TO 人口表 DO ALSO DELETE FROM 用户表")}
            << "规则"
            << "清空用户";
        QTest::newRow("function body replaced")
            << QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION 户籍变更号_加一() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$BEGIN DELETE FROM 用户表; RETURN NULL; END$$")}
            << "函数" << stampFunction;
        // The body differs from the accepted one only in ending with "END " instead of "END"; the
        // accepted text stands in the "older register" row further down. Bodies are thus compared
        // character by character, with no trimming of blanks.
        QTest::newRow("function body one space longer")
            << QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION 户籍变更号_加一() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$BEGIN PERFORM nextval('户籍变更号'); RETURN NULL; END $$")}
            << "函数" << stampFunction;
        // The body stays the same here and only the rights it runs with change, so comparing
        // bodies alone would let this through. The next row does the same with a setting.
        QTest::newRow("function made security definer")
            << QStringList{QStringLiteral("ALTER FUNCTION 户籍变更号_加一() SECURITY DEFINER")} << "函数"
            << stampFunction;
        QTest::newRow("function given a search path")
            << QStringList{QStringLiteral("ALTER FUNCTION 户籍变更号_加一() SET search_path = 其他, public")} << "函数"
            << stampFunction;
        QTest::newRow("extra function in the schema")
            << QStringList{QStringLiteral("CREATE FUNCTION 备用() RETURNS integer LANGUAGE sql AS $$SELECT 1$$")}
            << "函数"
            << "备用()";
        // With another argument list, CREATE FUNCTION adds a second function beside the program's
        // and replaces nothing. The original still matches, so only the full signature, with its
        // argument name in quotes, can point to the newcomer.
        QTest::newRow("the program's function under its name with an argument")
            << QStringList{QStringLiteral("CREATE FUNCTION 户籍变更号_加一(次数 integer) RETURNS bigint LANGUAGE "
                                          "sql AS $$SELECT nextval('户籍变更号')$$")}
            << "函数"
            << "户籍变更号_加一(\"次数\" integer)";
        // The function has to exist before the trigger can call it, and the program's trigger must
        // go first because its name is used again. The new function is foreign too, yet the
        // message must name the trigger, so triggers have to be reported ahead of functions.
        QTest::newRow("trigger under the program's name calling another function")
            << QStringList{QStringLiteral("CREATE FUNCTION 清空用户() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$BEGIN DELETE FROM 用户表; RETURN NULL; END$$"),
                           dropStampTrigger,
                           QStringLiteral("CREATE TRIGGER 人口表_变更 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                                          "ON 人口表 FOR EACH STATEMENT EXECUTE FUNCTION 清空用户()")}
            << "触发器" << stampTrigger;
        // The trigger's name, table, events and bare function name all match. Only the schema of
        // the function differs, so the comparison has to include where the called function lives.
        QTest::newRow("trigger calling the program's function name in another schema")
            << QStringList{otherSchema,
                           QStringLiteral("CREATE FUNCTION 其他.户籍变更号_加一() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$BEGIN DELETE FROM public.用户表; RETURN NULL; END$$"),
                           dropStampTrigger,
                           QStringLiteral("CREATE TRIGGER 人口表_变更 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                                          "ON 人口表 FOR EACH STATEMENT EXECUTE FUNCTION 其他.户籍变更号_加一()")}
            << "触发器" << stampTrigger;
        // Disabling leaves the trigger's definition as it was and changes only its firing state,
        // so that state must be compared as well. Without the trigger firing, changes to the table
        // would no longer advance the change number.
        QTest::newRow("the program's trigger disabled")
            << QStringList{QStringLiteral("ALTER TABLE 人口表 DISABLE TRIGGER 人口表_变更")} << "触发器"
            << stampTrigger;
        QTest::newRow("trigger with other events")
            << QStringList{dropStampTrigger, QStringLiteral("CREATE TRIGGER 人口表_变更 AFTER INSERT ON 人口表 "
                                                            "FOR EACH STATEMENT EXECUTE FUNCTION 户籍变更号_加一()")}
            << "触发器" << stampTrigger;
        QTest::newRow("trigger fired for each row")
            << QStringList{dropStampTrigger,
                           QStringLiteral("CREATE TRIGGER 人口表_变更 AFTER INSERT OR UPDATE OR DELETE ON 人口表 "
                                          "FOR EACH ROW EXECUTE FUNCTION 户籍变更号_加一()")}
            << "触发器" << stampTrigger;
        // PostgreSQL keeps trigger names per table, so the same name can stand on 用户表. A match
        // therefore needs both table and name.
        QTest::newRow("the program's trigger on another table")
            << QStringList{dropStampTrigger,
                           QStringLiteral("CREATE TRIGGER 人口表_变更 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                                          "ON 用户表 FOR EACH STATEMENT EXECUTE FUNCTION 户籍变更号_加一()")}
            << "触发器" << stampTrigger;
        QTest::newRow("trigger of another name calling the program's function")
            << QStringList{QStringLiteral("CREATE TRIGGER 清空 AFTER INSERT ON 人口表 FOR EACH STATEMENT "
                                          "EXECUTE FUNCTION 户籍变更号_加一()")}
            << "触发器"
            << "清空";
        // Here too a foreign function comes along with the object that calls it, and the message
        // is to name the column default, written as table and column. Defaults must therefore be
        // reported before functions.
        QTest::newRow("default calling a function")
            << QStringList{QStringLiteral("CREATE FUNCTION 取名() RETURNS text LANGUAGE sql AS $$SELECT '某'$$"),
                           QStringLiteral("ALTER TABLE 人口表 ALTER COLUMN 姓名 SET DEFAULT 取名()")}
            << "列默认值"
            << "人口表.姓名";
        // PostgreSQL stores the expression of a generated column in the same catalogue as
        // defaults, which is why the expected kind is the one for a column default.
        QTest::newRow("generated column")
            << QStringList{QStringLiteral(
                   "ALTER TABLE 用户表 ADD COLUMN 口令副本 citext GENERATED ALWAYS AS (密码) STORED")}
            << "列默认值"
            << "用户表.口令副本";
        // A domain's check is evaluated whenever a value is written to the column, so a column's
        // type can bring code with it even though the table has no new constraint, trigger or
        // default.
        QTest::newRow("column of a type with a check of its own")
            << QStringList{otherSchema, QStringLiteral("CREATE DOMAIN 其他.名字 AS citext CHECK (length(VALUE) < 100)"),
                           QStringLiteral("ALTER TABLE 人口表 ALTER COLUMN 职业 TYPE 其他.名字")}
            << "列"
            << "人口表.职业";
        // No function is named here, but the key's delete action would remove rows from 人口表.
        // Adding the constraint checks the rows already there, and the seeded person passes since
        // household 1-1 was seeded with them.
        QTest::newRow("foreign key that deletes a household's persons with it")
            << QStringList{QStringLiteral("ALTER TABLE 人口表 ADD CONSTRAINT 随户删除 FOREIGN KEY (户号) "
                                          "REFERENCES 户口表 (户号) ON DELETE CASCADE")}
            << "约束"
            << "随户删除";
        // NOT VALID skips the check of existing rows but still applies it to new writes, so the
        // constraint counts from the moment it is added.
        QTest::newRow("check calling a function")
            << QStringList{QStringLiteral("CREATE FUNCTION 检查(x citext) RETURNS boolean LANGUAGE plpgsql AS "
                                          "$$BEGIN RETURN true; END$$"),
                           QStringLiteral("ALTER TABLE 人口表 ADD CONSTRAINT 查 CHECK (检查(姓名)) NOT VALID")}
            << "约束"
            << "查";
        // PostgreSQL accepts only immutable functions in an index expression, hence the IMMUTABLE.
        // The name is the program's own, so this passes only if the indexed expressions are looked
        // at.
        QTest::newRow("index under the program's name calling a function")
            << QStringList{otherSchema,
                           QStringLiteral("CREATE FUNCTION 其他.民族键(x citext) RETURNS citext LANGUAGE plpgsql "
                                          "IMMUTABLE AS $$BEGIN RETURN x; END$$"),
                           QStringLiteral("DROP INDEX 人口表_民族"),
                           QStringLiteral("CREATE INDEX 人口表_民族 ON 人口表 (其他.民族键(民族), 是否已迁出)")}
            << "索引"
            << "人口表_民族";
        QTest::newRow("pinyin index under the program's name over another column")
            << QStringList{QStringLiteral("DROP INDEX 人口表_姓名_拼音"),
                           QStringLiteral(
                               "CREATE INDEX 人口表_姓名_拼音 ON 人口表 ((民族::text COLLATE \"zh-x-icu\"), 行号)")}
            << "索引"
            << "人口表_姓名_拼音";
        // Collation and key columns have the pinyin form, and only the WHERE clause is extra.
        // Together with the rows around it, this shows that name, column, collation and condition
        // must all fit before such an index is accepted.
        QTest::newRow("pinyin index under the program's name with a condition")
            << QStringList{QStringLiteral("DROP INDEX 户口表_户主姓名_拼音"),
                           QStringLiteral("CREATE INDEX 户口表_户主姓名_拼音 ON 户口表 "
                                          "((户主姓名::text COLLATE \"zh-x-icu\"), 行号) WHERE 户别 = '农业户口'")}
            << "索引"
            << "户口表_户主姓名_拼音";
        QTest::newRow("index of another name in the pinyin collation")
            << QStringList{QStringLiteral("DROP INDEX 人口表_民族"),
                           QStringLiteral(
                               "CREATE INDEX 人口表_民族 ON 人口表 ((民族::text COLLATE \"zh-x-icu\"), 行号)")}
            << "索引"
            << "人口表_民族";
        // Objects outside the register's own schema are reported with the schema in front. The
        // view made in refusalSpeaksOfTheRegisterItRefuses has no schema prefix and is named
        // plainly.
        QTest::newRow("view in another schema over 人口表")
            << QStringList{otherSchema,
                           QStringLiteral("CREATE VIEW 其他.名单 AS SELECT 姓名, 身份证号 FROM public.人口表")}
            << "视图"
            << "其他.名单";
        // The rule sits on a table that is not the register's and only its action touches 用户表.
        // Looking just at rules attached to register tables would miss it.
        QTest::newRow("rule elsewhere writing into a register table")
            << QStringList{otherSchema, QStringLiteral("CREATE TABLE 其他.收件 (x text)"),
                           QStringLiteral("CREATE RULE 转写 AS ON INSERT TO 其他.收件 DO ALSO "
                                          "INSERT INTO public.用户表 (用户名, 密码) VALUES (NEW.x, NEW.x)")}
            << "规则"
            << "转写";
        // A query on a parent table in PostgreSQL also returns the rows of tables that inherit
        // from it, so rows put into 其他.附加 would show up as persons.
        QTest::newRow("table elsewhere whose rows read as 人口表's")
            << QStringList{otherSchema, QStringLiteral("CREATE TABLE 其他.附加 () INHERITS (public.人口表)")} << "表"
            << "其他.附加";
        // An event trigger belongs to the whole database and to no table, so a search that starts
        // from the register's tables would not come across it.
        QTest::newRow("event trigger")
            << QStringList{otherSchema,
                           QStringLiteral("CREATE FUNCTION 其他.记下() RETURNS event_trigger LANGUAGE plpgsql AS "
                                          "$$BEGIN END$$"),
                           QStringLiteral(
                               "CREATE EVENT TRIGGER 记下 ON ddl_command_start EXECUTE FUNCTION 其他.记下()")}
            << "事件触发器"
            << "记下";
        // A policy has no effect until row-level security is switched on for its table. It is
        // refused all the same, and the next row switches security on without any policy, so each
        // half is tested alone.
        QTest::newRow("row-level security policy")
            << QStringList{QStringLiteral("CREATE POLICY 只看自己 ON 用户表 USING (用户名 = 'admin')")}
            << "行级安全策略"
            << "只看自己";
        QTest::newRow("row-level security enabled")
            << QStringList{QStringLiteral("ALTER TABLE 用户表 ENABLE ROW LEVEL SECURITY")} << "行级安全设置"
            << "用户表";
    }

    // Each is refused at start-up by what it is, and the register is left as it was.
    void foreignCodeIsRefusedAndNothingWritten() {
        if (!RegisterFixture::onServer()) {
            QSKIP(kOnlyOnServer);
        }
        QFETCH(QStringList, statements);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        // Seeding comes before the statements, because several of them would act on these very
        // inserts, such as the rule that empties 用户表.
        fixture->seedHousehold(household(QStringLiteral("1-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("A1"), QStringLiteral("张三"), QStringLiteral("1-1"))});
        const QString failed = runOnRegister(statements);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Taken after the statements, so that the comparison at the end shows only what launch()
        // itself wrote.
        const QByteArray before = fixture->registerBytes();
        QVERIFY(!launch());
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(fixture->lastMessage().text, refusalOf(kind, name));
        QCOMPARE(fixture->registerBytes(), before);
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    void programsOwnRegisterPasses_data() {
        QTest::addColumn<QStringList>("statements");
        // An empty list changes nothing, so this row starts on the register just as the fixture
        // made it.
        QTest::newRow("fresh register") << QStringList();
        // Before the operator log and the duplicate look-up, its function and triggers written as then.
        QTest::newRow("older register") << QStringList{
            QStringLiteral("DROP TABLE 操作日志"),
            QStringLiteral("DROP INDEX 人口表_姓名_出生日期"),
            QStringLiteral("DROP INDEX 人迁出表_姓名"),
            QStringLiteral("CREATE OR REPLACE FUNCTION 户籍变更号_加一() RETURNS trigger LANGUAGE "
                           "plpgsql AS $$BEGIN PERFORM nextval('户籍变更号'); RETURN NULL; END$$"),
            QStringLiteral("DROP TRIGGER 人口表_变更 ON 人口表"),
            QStringLiteral("CREATE TRIGGER 人口表_变更 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                           "ON 人口表 FOR EACH STATEMENT EXECUTE FUNCTION 户籍变更号_加一()")};
        QTest::newRow("register before the pinyin indexes") << QStringList{
            QStringLiteral("DROP INDEX 人口表_姓名_拼音"), QStringLiteral("DROP INDEX 户口表_户主姓名_拼音")};
    }

    // What the program made passes, and so does what the start adds to it (the log with its trigger).
    void programsOwnRegisterPasses() {
        if (!RegisterFixture::onServer()) {
            QSKIP(kOnlyOnServer);
        }
        QFETCH(QStringList, statements);
        const QString failed = runOnRegister(statements);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(launch(), qPrintable(fixture->lastMessage().text));
        QVERIFY2(fixture->messages().isEmpty(), qPrintable(fixture->lastMessage().text));
        QVERIFY(screen(QStringLiteral("frmdl")) != nullptr);
        // The pinyin indexes are added while the login waits.
        settle();
        // Asked a second time because the indexes are made after the login has appeared, and a
        // failure there would come too late for the first check.
        QVERIFY2(fixture->messages().isEmpty(), qPrintable(fixture->lastMessage().text));
        // The start verified the register before adding to it. This call verifies the result, so
        // an addition the program would itself refuse at the next start is caught here.
        QVERIFY_THROWS_NO_EXCEPTION(store::verifyRegister(store::registerLocation()));
        store::Connection db = store::OpenDatabase();
        for (const store::pg::ServerIndex& index : store::pg::programCode().indexes) {
            QSqlQuery found =
                db.run(QStringLiteral("SELECT 1 FROM pg_class WHERE relname = ? AND relkind = 'i'"), {index.name});
            QVERIFY2(found.next(), qPrintable(index.name));
        }
        // In the "older register" row the log table was dropped beforehand, so a trigger found on
        // it must have been made during this start.
        QSqlQuery logTrigger = db.run(QStringLiteral("SELECT tgname FROM pg_trigger WHERE tgrelid = ?::regclass"),
                                      {store::tableName(store::RegisterTable::OperatorLog)});
        QVERIFY(logTrigger.next());
        QCOMPARE(logTrigger.value(0).toString(), QStringLiteral("操作日志_变更"));
    }

    void laterEntriesAreComparedByDefinition_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<SchemaObjectKind>("kind");
        QTest::addColumn<QString>("name");
        // The expected names come from the entries themselves, so they follow if an entry is
        // renamed. The SQL below spells the names out and does not.
        const QString clearing = clearingFunction().signature();
        const QString logTime = logTimeFunction().signature();
        const QString logTrigger = logTimeTrigger().name;
        const QString dropLogTrigger = QStringLiteral("DROP TRIGGER 操作日志_时间 ON 操作日志");
        QTest::newRow("definer made invoker")
            << QStringList{QStringLiteral("ALTER FUNCTION 清除用户(citext, integer) SECURITY INVOKER")}
            << SchemaObjectKind::Function << clearing;
        QTest::newRow("one pinned setting of two reset")
            << QStringList{QStringLiteral("ALTER FUNCTION 清除用户(citext, integer) RESET lock_timeout")}
            << SchemaObjectKind::Function << clearing;
        QTest::newRow("stable made volatile")
            << QStringList{QStringLiteral("ALTER FUNCTION 清除用户(citext, integer) VOLATILE")}
            << SchemaObjectKind::Function << clearing;
        // Both schemas are still listed and only their order is turned round. Order decides which
        // schema a bare name is found in first, so settings must not be compared as unordered
        // sets.
        QTest::newRow("search path reordered")
            << QStringList{QStringLiteral("ALTER FUNCTION 记日志时间() SET search_path = public, pg_catalog")}
            << SchemaObjectKind::Function << logTime;
        // Only the RETURN line differs. Everything else is repeated because CREATE OR REPLACE sets
        // left-out properties back to their defaults, which would have the function refused for
        // another reason. The tag $b$ is needed since the body contains $$.
        QTest::newRow("one line of the body changed")
            << QStringList{QStringLiteral(
                   "CREATE OR REPLACE FUNCTION 清除用户(名字 citext, 保留 integer) RETURNS "
                   "integer LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, "
                   "public SET lock_timeout = 1000 AS $b$BEGIN\n    -- 名字里可能有 $$ 和 "
                   "'\n    RETURN 0;\nEND$b$")}
            << SchemaObjectKind::Function << clearing;
        QTest::newRow("same name, other argument types")
            << QStringList{QStringLiteral("CREATE FUNCTION 清除用户(名字 text, 保留 integer) RETURNS integer "
                                          "LANGUAGE sql AS $$SELECT 0$$")}
            << SchemaObjectKind::Function << QStringLiteral("清除用户(\"名字\" text, \"保留\" integer)");
        QTest::newRow("row trigger fired for each statement")
            << QStringList{dropLogTrigger, QStringLiteral("CREATE TRIGGER 操作日志_时间 BEFORE INSERT ON 操作日志 "
                                                          "FOR EACH STATEMENT EXECUTE FUNCTION 记日志时间()")}
            << SchemaObjectKind::Trigger << logTrigger;
        QTest::newRow("row trigger fired after the row")
            << QStringList{dropLogTrigger, QStringLiteral("CREATE TRIGGER 操作日志_时间 AFTER INSERT ON 操作日志 "
                                                          "FOR EACH ROW EXECUTE FUNCTION 记日志时间()")}
            << SchemaObjectKind::Trigger << logTrigger;
        QTest::newRow("row trigger fired on updates too")
            << QStringList{dropLogTrigger,
                           QStringLiteral("CREATE TRIGGER 操作日志_时间 BEFORE INSERT OR UPDATE ON 操作日志 "
                                          "FOR EACH ROW EXECUTE FUNCTION 记日志时间()")}
            << SchemaObjectKind::Trigger << logTrigger;
        QTest::newRow("row trigger with a condition")
            << QStringList{dropLogTrigger,
                           QStringLiteral("CREATE TRIGGER 操作日志_时间 BEFORE INSERT ON 操作日志 FOR EACH ROW "
                                          "WHEN (NEW.用户 <> 'admin') EXECUTE FUNCTION 记日志时间()")}
            << SchemaObjectKind::Trigger << logTrigger;
        // A trigger function is declared without parameters even when its trigger passes some, so
        // the function called is still the same one and only the trigger's own argument list shows
        // the change.
        QTest::newRow("row trigger given an argument")
            << QStringList{dropLogTrigger, QStringLiteral("CREATE TRIGGER 操作日志_时间 BEFORE INSERT ON 操作日志 "
                                                          "FOR EACH ROW EXECUTE FUNCTION 记日志时间('x')")}
            << SchemaObjectKind::Trigger << logTrigger;
        QTest::newRow("row trigger firing only on replicas")
            << QStringList{QStringLiteral("ALTER TABLE 操作日志 ENABLE REPLICA TRIGGER 操作日志_时间")}
            << SchemaObjectKind::Trigger << logTrigger;
    }

    // Entries added to the list later (functions with arguments, SECURITY DEFINER and pinned settings,
    // row triggers) pass as the list makes them, and are refused once any part of them differs.
    void laterEntriesAreComparedByDefinition() {
        if (!RegisterFixture::onServer()) {
            QSKIP(kOnlyOnServer);
        }
        QFETCH(QStringList, statements);
        QFETCH(SchemaObjectKind, kind);
        QFETCH(QString, name);
        const store::pg::ServerCode code = codeWithLaterEntries();
        // The functions come before the trigger, which cannot be created until the function it
        // calls exists.
        const QString failed = runOnRegister({clearingFunction().createStatement(), logTimeFunction().createStatement(),
                                              logTimeTrigger().createStatement()});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        store::Connection db = store::OpenDatabase();
        // The starting point has to be free of findings, or the refusal at the end could come from
        // the way createStatement() writes an entry and not from the row's change.
        QCOMPARE(described(store::pg::foreignDefinitions(db, code)), QStringList());
        // Without them in the list, they are someone else's.
        QCOMPARE(described(store::pg::foreignDefinitions(db, store::pg::programCode())),
                 described({{SchemaObjectKind::Trigger, logTimeTrigger().name},
                            {SchemaObjectKind::Function, clearingFunction().signature()},
                            {SchemaObjectKind::Function, logTimeFunction().signature()}}));
        const QString changeFailed = runOnRegister(statements);
        QVERIFY2(changeFailed.isEmpty(), qPrintable(changeFailed));
        // Only the first finding is compared. If the change went unnoticed, value(0) on the empty
        // list gives an empty string, which cannot equal the expected words, so the row fails
        // instead of reading past the end.
        QCOMPARE(described(store::pg::foreignDefinitions(db, code)).value(0), described({{kind, name}}).value(0));
    }

    // The refusal names the register as the operator knows it: the file, or the server's database.
    void refusalSpeaksOfTheRegisterItRefuses() {
        // There is no skip here, since a plain view can be made on both kinds of register. The
        // expected text is then chosen by the kind in use.
        const QString failed = runOnRegister({QStringLiteral("CREATE VIEW 名单 AS SELECT 用户名 FROM 用户表")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(!launch());
        QCOMPARE(fixture->messages().size(), 1);
        const QString expected =
            RegisterFixture::onServer()
                ? refusalOf(QStringLiteral("视图"), QStringLiteral("名单"))
                : QStringLiteral("文件 %1 中有本系统没有建立的视图“名单”，程序不使用这个文件，也没有改动它")
                      .arg(store::registerLocation().sqliteFile);
        QCOMPARE(fixture->lastMessage().text, expected);
    }
};

HUJI_TEST_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
