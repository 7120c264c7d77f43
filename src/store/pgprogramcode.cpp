#include "store/pgprogramcode.h"

#include <QRegularExpression>

#include "store/certificateschema.h"
#include "store/pgbackend.h"
#include "store/schema.h"

namespace huji::store::pg {

namespace {

// pg_trigger.tgtype's bits (the server's trigger.h).
constexpr int kRowBit = 1 << 0;
constexpr int kBeforeBit = 1 << 1;
constexpr int kInsertBit = 1 << 2;
constexpr int kDeleteBit = 1 << 3;
constexpr int kUpdateBit = 1 << 4;
constexpr int kTruncateBit = 1 << 5;
constexpr int kInsteadBit = 1 << 6;

struct EventWords {
    TriggerEvent event;
    int bit;
    QString words;
};

// In the order CREATE TRIGGER statements of the program have always named them.
const QList<EventWords>& eventWords() {
    static const QList<EventWords> words = {
        {TriggerEvent::Insert, kInsertBit, QStringLiteral("INSERT")},
        {TriggerEvent::Update, kUpdateBit, QStringLiteral("UPDATE")},
        {TriggerEvent::Delete, kDeleteBit, QStringLiteral("DELETE")},
        {TriggerEvent::Truncate, kTruncateBit, QStringLiteral("TRUNCATE")},
    };
    return words;
}

QString timingWords(TriggerTiming timing) {
    switch (timing) {
        case TriggerTiming::Before:
            return QStringLiteral("BEFORE");
        case TriggerTiming::After:
            return QStringLiteral("AFTER");
        case TriggerTiming::InsteadOf:
            return QStringLiteral("INSTEAD OF");
    }
    return {};
}

int timingBits(TriggerTiming timing) {
    switch (timing) {
        case TriggerTiming::Before:
            return kBeforeBit;
        case TriggerTiming::After:
            return 0;
        case TriggerTiming::InsteadOf:
            return kInsteadBit;
    }
    return 0;
}

QString volatilityWords(Volatility volatility) {
    switch (volatility) {
        case Volatility::Volatile:
            return {};
        case Volatility::Stable:
            return QStringLiteral(" STABLE");
        case Volatility::Immutable:
            return QStringLiteral(" IMMUTABLE");
    }
    return {};
}

// A body between dollar quotes whose tag it does not hold, so that it stays exactly as written.
QString dollarQuoted(const QString& body) {
    QString tag = QStringLiteral("$$");
    for (int n = 0; body.contains(tag); ++n) {
        tag = QStringLiteral("$body%1$").arg(n);
    }
    return tag + body + tag;
}

// "search_path=pg_catalog, public" as the clause that pins it.
QString settingClause(const QString& setting) {
    const qsizetype equals = setting.indexOf(QLatin1Char('='));
    return QStringLiteral(" SET %1 = %2").arg(setting.left(equals), setting.mid(equals + 1));
}

ServerFunction changeStampFunction() {
    return {QStringLiteral("%1_加一").arg(changeSequence()),
            {},
            QStringLiteral("trigger"),
            QStringLiteral("plpgsql"),
            QStringLiteral("BEGIN PERFORM nextval('%1'); RETURN NULL; END").arg(changeSequence()),
            false,
            {}};
}

// Whatever a workstation writes to a table, in one statement or many, raises the change stamp once
// a statement, so that the others know to read again.
ServerTrigger changeStampTrigger(const QString& table) {
    return {table + QStringLiteral("_变更"),
            table,
            TriggerTiming::After,
            TriggerEvent::Insert | TriggerEvent::Update | TriggerEvent::Delete | TriggerEvent::Truncate,
            false,
            changeStampFunction().name};
}

// A name as the server writes it back: in double quotes unless plain lower-case Latin letters, digits
// and "_" (the program's names are Chinese).
QString serverQuoted(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (plain.match(name).hasMatch()) {
        return name;
    }
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString rowKey() {
    static const PgBackend backend;
    return backend.rowKey();
}

// The names the lists sort by at every size of register.
ServerIndex pinyinIndex(RegisterTable table, const QString& column) {
    return {QStringLiteral("%1_%2_拼音").arg(tableName(table), column), tableName(table), column};
}

ServerCode makeProgramCode() {
    ServerCode code;
    code.functions << changeStampFunction();
    for (RegisterTable table : registerTables()) {
        code.triggers << changeStampTrigger(tableName(table));
    }
    // The certificates issued are only ever added to, whoever asks.
    code.functions += certificateschema::serverCode().functions;
    code.triggers += certificateschema::serverCode().triggers;
    code.indexes << pinyinIndex(RegisterTable::Persons, QStringLiteral("姓名"))
                 << pinyinIndex(RegisterTable::Households, QStringLiteral("户主姓名"));
    return code;
}

}  // namespace

QString ServerFunction::signature() const {
    return QStringLiteral("%1(%2)").arg(name, arguments);
}

QString ServerFunction::createStatement() const {
    QString clauses = volatilityWords(volatility);
    if (securityDefiner) {
        clauses += QStringLiteral(" SECURITY DEFINER");
    }
    for (const QString& setting : settings) {
        clauses += settingClause(setting);
    }
    return QStringLiteral("CREATE FUNCTION %1 RETURNS %2 LANGUAGE %3%4 AS %5")
        .arg(signature(), result, language, clauses, dollarQuoted(body));
}

int ServerTrigger::catalogueType() const {
    int type = timingBits(timing) | (forEachRow ? kRowBit : 0);
    for (const EventWords& event : eventWords()) {
        if (events.testFlag(event.event)) {
            type |= event.bit;
        }
    }
    return type;
}

QString ServerTrigger::createStatement() const {
    QStringList named;
    for (const EventWords& event : eventWords()) {
        if (events.testFlag(event.event)) {
            named << event.words;
        }
    }
    return QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH %5 EXECUTE FUNCTION %6()")
        .arg(name, timingWords(timing), named.join(QStringLiteral(" OR ")), table,
             forEachRow ? QStringLiteral("ROW") : QStringLiteral("STATEMENT"), function);
}

QString ServerIndex::definition() const {
    return QStringLiteral("USING btree (((%1)::text) COLLATE %2, %3)")
        .arg(serverQuoted(column), serverQuoted(pinyinCollation()), serverQuoted(rowKey()));
}

QString ServerIndex::createStatement() const {
    // The text, not citext, is what the lists order by: citext's own order is its lower-case code points.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 ((%3::text COLLATE pg_catalog.%4), %5)")
        .arg(name, table, column, serverQuoted(pinyinCollation()), rowKey());
}

QString pinyinCollation() {
    return QStringLiteral("zh-x-icu");
}

QString changeSequence() {
    return QStringLiteral("户籍变更号");
}

const ServerCode& programCode() {
    static const ServerCode code = makeProgramCode();
    return code;
}

}  // namespace huji::store::pg
