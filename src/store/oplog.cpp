#include "store/oplog.h"

#include <sodium.h>

#include <QSqlQuery>
#include <QSysInfo>
#include <QtEndian>

#include "store/backend.h"
#include "store/columns.h"
#include "store/oplogrows.h"
#include "store/serveraccounts.h"
#include "store/transaction.h"

namespace huji::store::oplog {

namespace {

const QString kEmptyValue = QStringLiteral("（空）");

// The row's content as the hash sees it: every field but the hash, each with its length in front,
// so that no two different rows give the same bytes.
QByteArray contentBytes(const Row& row) {
    QByteArray bytes;
    // The lengths keep neighbouring fields apart: user "ab" with workstation "c" and user "a" with
    // workstation "bc" would otherwise give the same bytes. The row key is left out, as the
    // database assigns it only on insertion.
    for (const QString& field : {QString::number(row.sequence), row.time, row.sortableTime, row.user, row.workstation,
                                 row.kind, row.record, row.related, row.details}) {
        const QByteArray utf8 = field.toUtf8();
        char length[4];
        // A fixed byte order makes the hash the same on every machine that shares the log.
        qToBigEndian(static_cast<quint32>(utf8.size()), length);
        bytes.append(length, sizeof length);
        bytes.append(utf8);
    }
    return bytes;
}

// BLAKE2b over the previous row's hash and this row's content, as lower-case hex.
QString chainHash(const QByteArray& previous, const Row& row) {
    const QByteArray content = contentBytes(row);
    unsigned char out[kHashBytes];
    crypto_generichash_state state;
    // No key is used, so any workstation can recompute the chain from the rows alone. For the
    // first row the previous hash is empty and adds nothing.
    crypto_generichash_init(&state, nullptr, 0, kHashBytes);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(previous.constData()),
                              static_cast<unsigned long long>(previous.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(content.constData()),
                              static_cast<unsigned long long>(content.size()));
    crypto_generichash_final(&state, out, kHashBytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), kHashBytes).toHex());
}

// The chain runs over the 32 raw bytes, not over the 64 hex characters stored in the column.
QByteArray hashBytes(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}

// The chain's last sequence number and hash; 0 and no hash while the log is empty.
std::pair<qint64, QByteArray> chainEnd(Connection& db) {
    static const ColumnTable<Row> kEnd = columns::logRows().only({QStringLiteral("序号"), QStringLiteral("哈希")});
    QSqlQuery last = db.run(kEnd.select() + QStringLiteral(" ORDER BY %1 DESC LIMIT 1").arg(db.backend().rowKey()));
    if (!RecordExists(last)) {
        return {0, {}};
    }
    const Row end = kEnd.read(last);
    return {end.sequence, hashBytes(end.hash)};
}

// Where the chain goes on from, and when: on a server that vouches for its log, the server's number
// and clock (its trigger refuses any other); elsewhere the register's last row and the actor's clock.
struct ChainPoint {
    qint64 lastSequence = 0;
    QByteArray previous;
    QDateTime at;
};

ChainPoint chainPoint(Connection& db, const Actor& actor) {
    if (serveraccounts::rolesPerOperator(db)) {
        const serveraccounts::ChainEnd end = serveraccounts::chainEnd(db);
        return {end.sequence, hashBytes(end.hash), QDateTime::fromString(end.now, kSortableTimeFormat)};
    }
    const auto [lastSequence, previous] = chainEnd(db);
    return {lastSequence, previous, actor.at};
}

// Makes an empty value visible in the log's texts, where "住址：" alone would look cut off.
QString shown(const QString& value) {
    return value.isEmpty() ? kEmptyValue : value;
}

}  // namespace

namespace kinds {
const QStringList& all() {
    static const QStringList kinds = {kLogin,           kFailedLogin,      kExit,
                                      kCreateHousehold, kAddPerson,        kMoveInPerson,
                                      kModifyHousehold, kModifyPerson,     kMovePersonOut,
                                      kCancelPerson,    kMoveHouseholdOut, kCancelHousehold,
                                      kPrintSheet,      kPrintReport,      kExportPdf,
                                      kExport,          kBackup,           kRestore,
                                      kClearRegister,   kClearUsers,       kClearAll,
                                      kAddUser,         kChangePassword,   kDeleteUser,
                                      kImport,          kIssueCertificate, kWithdrawCertificate};
    return kinds;
}
}  // namespace kinds

QString thisWorkstation() {
    return QSysInfo::machineHostName();
}

void append(Connection& db, const Actor& actor, const Entry& entry) {
    // Workstations that share a server take turns at the chain's end, so it stays one chain.
    const QString turn = db.backend().chainTurnStatement();
    if (!turn.isEmpty()) {
        db.run(turn);
    }
    const ChainPoint point = chainPoint(db, actor);
    Row row;
    row.sequence = point.lastSequence + 1;
    row.time = point.at.toString(QStringLiteral("yyyy-M-d H:mm:ss"));
    row.sortableTime = point.at.toString(kSortableTimeFormat);
    row.user = actor.user;
    row.workstation = actor.workstation;
    row.kind = entry.kind;
    row.record = entry.record;
    row.related = entry.related;
    row.details = entry.details;
    row.hash = chainHash(point.previous, row);
    db.run(columns::logRows().insert(), columns::logRows().values(row));
}

// For an entry that stands alone. An operation that already has its transaction open calls
// append() instead, so that its log row is committed or rolled back with its changes.
void record(Connection& db, const Actor& actor, const Entry& entry) {
    Transaction transaction(db);
    append(db, actor, entry);
    transaction.commit();
}

QString changes(const QStringList& columns, const QStringList& before, const QStringList& after) {
    QStringList changed;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // value() gives an empty text past the end of a list, so a short list reads as empty
        // values. An address filled in for the first time appears as "住址：（空） → 东街"; with no
        // difference at all the result is empty.
        if (before.value(i) != after.value(i)) {
            changed << QStringLiteral("%1：%2 → %3").arg(columns[i], shown(before.value(i)), shown(after.value(i)));
        }
    }
    return changed.join(QStringLiteral("；"));
}

QString values(const QStringList& columns, const QStringList& row) {
    QStringList pairs;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        pairs << QStringLiteral("%1：%2").arg(columns[i], shown(row.value(i)));
    }
    return pairs.join(QStringLiteral("；"));
}

}  // namespace huji::store::oplog
