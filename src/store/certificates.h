#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "store/connection.h"
#include "store/oplog.h"

// 证明表: the certificates the office has issued. A row is written once and never changed or
// removed; a certificate is withdrawn by a row of its own. Issuing and withdrawing each run in one
// transaction together with the operator log's row that records it.
namespace huji::store::certificates {

using oplog::Actor;

// The fields a certificate certifies, in the order it prints them: (label, text).
using CertifiedFields = QList<std::pair<QString, QString>>;

// What the clerk asks to be issued.
struct Request {
    QString kind;            // 种类: the kind's key, e.g. "户籍证明（个人）"
    QString subject;         // 证明对象: the identity number or household number certified
    CertifiedFields fields;  // 证明内容: the fields as printed
    QString text;            // 正文: the certificate's text as printed
};

// One issued certificate.
struct Issued {
    QString serial;          // 编号: the year of issue and its running number, "2027-000123"
    QString checkCode;       // 校验码: a short random code printed beside the serial
    QString kind;            // 种类
    QString subject;         // 证明对象
    CertifiedFields fields;  // 证明内容
    QString text;            // 正文
    QString issuedAt;        // 开具时间, yyyy-MM-dd HH:mm:ss
    QString issuedBy;        // 开具人: the operator who issued it
};

// A withdrawal of an issued certificate.
struct Withdrawal {
    QString serial;       // 编号 of the certificate withdrawn
    QString withdrawnAt;  // yyyy-MM-dd HH:mm:ss
    QString withdrawnBy;  // the operator
    QString reason;       // 原因
};

// Allocates the next serial of the actor's year (unique in the register even when workstations issue
// at the same moment), draws the check code, and writes the row with its log row.
Issued issue(Connection& db, const Actor& actor, const Request& request);
// The certificate of that serial, when the code is its code; nothing when either does not match, so
// that a forged serial and a wrong code read the same ("not issued here").
std::optional<Issued> find(Connection& db, const QString& serial, const QString& checkCode);
std::optional<Withdrawal> withdrawalOf(Connection& db, const QString& serial);
// False, with nothing written, when the certificate does not exist or is withdrawn already.
bool withdraw(Connection& db, const Actor& actor, const QString& serial, const QString& reason);

}  // namespace huji::store::certificates
