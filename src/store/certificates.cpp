#include "store/certificates.h"

#include <sodium.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <functional>

#include "store/backend.h"
#include "store/certificateschema.h"
#include "store/errors.h"
#include "store/transaction.h"

namespace huji::store::certificates {

namespace {

namespace kinds = oplog::kinds;
using certificateschema::kIssued;
using certificateschema::kWithdrawn;

// Another workstation may hold the table's turn when a server gives up waiting on it; after that many
// tries the clerk is told and may try again.
constexpr int kAttempts = 5;
constexpr int kCheckCodeLength = 8;
// No 0/O, 1/I/L: a code read off paper and typed back in has no look-alikes.
constexpr char kCheckCodeAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int kSerialDigits = 6;
// A server's issuing transactions take turns on this key to the end of each: the next running number is
// read and written by one workstation at a time. The log's own turn has another key, always taken after.
constexpr qint64 kSerialTurn = 1752525418;
// The fields a log row names of what was certified.
constexpr int kFieldsInSummary = 3;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kColumns =
    QStringLiteral("编号, 操作, 年度, 流水号, 校验码, 种类, 证明对象, 证明内容, 正文, 时间, 经办人, 工作站, 原因");

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw StoreError(QStringLiteral("随机数模块无法初始化，无法生成证明的校验码"));
    }
}

QString drawCheckCode() {
    ensureSodium();
    constexpr auto kLetters = static_cast<uint32_t>(sizeof kCheckCodeAlphabet - 1);
    QString code;
    for (int i = 0; i < kCheckCodeLength; ++i) {
        code += QLatin1Char(kCheckCodeAlphabet[randombytes_uniform(kLetters)]);
    }
    return code;
}

// Case-blind, and in a time that does not depend on where a typed code first differs.
bool sameCode(const QString& stored, const QString& typed) {
    const QByteArray a = stored.toUpper().toUtf8();
    const QByteArray b = typed.trimmed().toUpper().toUtf8();
    ensureSodium();
    return a.size() == b.size() && !a.isEmpty() && sodium_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

QString fieldsAsJson(const CertifiedFields& fields) {
    QJsonArray list;
    for (const auto& [label, text] : fields) {
        list.append(QJsonArray{label, text});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

CertifiedFields fieldsFromJson(const QString& json) {
    CertifiedFields fields;
    for (const QJsonValue& pair : QJsonDocument::fromJson(json.toUtf8()).array()) {
        fields.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    }
    return fields;
}

QString serialOf(int year, qint64 number) {
    return QStringLiteral("%1-%2").arg(year).arg(number, kSerialDigits, 10, QLatin1Char('0'));
}

// A server prepared before certificates were issued lacks the table until it is prepared again.
void requireTable(Connection& db) {
    if (!certificateschema::exists(db)) {
        throw StoreError(
            QStringLiteral("户籍数据库中还没有证明表，不能开具或查验证明：请服务器管理员再运行一次 "
                           "huji --prepare-server"));
    }
}

// The year's turn: a file's write transaction has it already, a server's is taken here.
void takeTurn(Connection& db) {
    if (db.backend().isServer()) {
        db.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kSerialTurn});
    }
}

qint64 nextNumber(Connection& db, int year) {
    QSqlQuery last = db.run(QStringLiteral("SELECT max(流水号) FROM 证明表 WHERE 年度 = ?"), {year});
    return (RecordExists(last) ? last.value(0).toLongLong() : 0) + 1;
}

// The work in one write transaction with its turn taken, tried again when the server gave up on it.
template <typename Result>
Result inOneTransaction(Connection& db, const std::function<Result()>& work) {
    requireTable(db);
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(db);
            takeTurn(db);
            Result done = work();
            transaction.commit();
            return done;
        } catch (const ConflictError&) {
            if (attempt == kAttempts) {
                throw;
            }
        }
    }
}

QString summary(const Request& request) {
    QStringList parts = {request.kind};
    for (const auto& [label, text] : request.fields.mid(0, kFieldsInSummary)) {
        parts << QStringLiteral("%1：%2").arg(label, text);
    }
    return parts.join(QStringLiteral("；"));
}

struct StoredRow {
    QString serial;
    QString operation;
    qint64 year = 0;
    qint64 number = 0;
    QString checkCode;
    QString kind;
    QString subject;
    QString fields;
    QString text;
    QString at;
    QString by;
    QString workstation;
    QString reason;
};

void insert(Connection& db, const StoredRow& r) {
    db.run(QStringLiteral("INSERT INTO 证明表 (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kColumns),
           {r.serial, r.operation, r.year, r.number, r.checkCode, r.kind, r.subject, r.fields, r.text, r.at, r.by,
            r.workstation, r.reason});
}

std::optional<StoredRow> rowOf(Connection& db, const QString& serial, const QString& operation) {
    QSqlQuery found = db.run(QStringLiteral("SELECT %1 FROM 证明表 WHERE 编号 = ? AND 操作 = ?").arg(kColumns),
                             {serial.trimmed(), operation});
    if (!RecordExists(found)) {
        return std::nullopt;
    }
    return StoredRow{found.value(0).toString(),   found.value(1).toString(),  found.value(2).toLongLong(),
                     found.value(3).toLongLong(), found.value(4).toString(),  found.value(5).toString(),
                     found.value(6).toString(),   found.value(7).toString(),  found.value(8).toString(),
                     found.value(9).toString(),   found.value(10).toString(), found.value(11).toString(),
                     found.value(12).toString()};
}

Issued issuedOf(const StoredRow& r) {
    return {r.serial, r.checkCode, r.kind, r.subject, fieldsFromJson(r.fields), r.text, r.at, r.by};
}

}  // namespace

Issued issue(Connection& db, const Actor& actor, const Request& request) {
    const QString checkCode = drawCheckCode();
    return inOneTransaction<Issued>(db, [&] {
        const int year = actor.at.date().year();
        const qint64 number = nextNumber(db, year);
        const StoredRow row{serialOf(year, number),
                            kIssued,
                            year,
                            number,
                            checkCode,
                            request.kind,
                            request.subject,
                            fieldsAsJson(request.fields),
                            request.text,
                            actor.at.toString(kTimeFormat),
                            actor.user,
                            actor.workstation,
                            QString()};
        insert(db, row);
        oplog::append(db, actor, {kinds::kIssueCertificate, row.serial, request.subject, summary(request)});
        return issuedOf(row);
    });
}

std::optional<Issued> find(Connection& db, const QString& serial, const QString& checkCode) {
    requireTable(db);
    const std::optional<StoredRow> row = rowOf(db, serial, kIssued);
    if (!row || !sameCode(row->checkCode, checkCode)) {
        return std::nullopt;
    }
    return issuedOf(*row);
}

std::optional<Withdrawal> withdrawalOf(Connection& db, const QString& serial) {
    requireTable(db);
    const std::optional<StoredRow> row = rowOf(db, serial, kWithdrawn);
    if (!row) {
        return std::nullopt;
    }
    return Withdrawal{row->serial, row->at, row->by, row->reason};
}

bool withdraw(Connection& db, const Actor& actor, const QString& serial, const QString& reason) {
    return inOneTransaction<bool>(db, [&] {
        const std::optional<StoredRow> issued = rowOf(db, serial, kIssued);
        if (!issued || rowOf(db, serial, kWithdrawn)) {
            return false;
        }
        StoredRow row;
        row.serial = issued->serial;
        row.operation = kWithdrawn;
        row.year = issued->year;
        row.number = issued->number;
        row.subject = issued->subject;
        row.at = actor.at.toString(kTimeFormat);
        row.by = actor.user;
        row.workstation = actor.workstation;
        row.reason = reason;
        insert(db, row);
        oplog::append(db, actor, {kinds::kWithdrawCertificate, issued->serial, issued->subject, reason});
        return true;
    });
}

}  // namespace huji::store::certificates
