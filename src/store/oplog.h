#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "store/connection.h"

// 操作日志: who did what to the register, when, from which workstation, and what the record said
// before. Every row carries a hash over the row before it and its own content, so a row altered,
// removed or slipped in afterwards breaks the chain. A row is written in the transaction of the work
// it records: the work and its row stand or fall together.
namespace huji::store::oplog {

// Who does the work, from where, and when.
struct Actor {
    QString user;
    QString workstation;
    QDateTime at;
};

// What one operation says of itself.
struct Entry {
    QString kind;     // 操作
    QString record;   // 对象: the record's key after the operation (household, identity card or user name)
    QString related;  // 相关对象: the key the record had before, or the head registered with a household
    QString details;  // 详情
};

// One row of 操作日志.
struct Row {
    qint64 sequence = 0;   // 序号, from 1 without gaps
    QString time;          // 时间, as the program writes times: yyyy-M-d H:mm:ss
    QString sortableTime;  // 排序时间: yyyy-MM-dd HH:mm:ss
    QString user;          // 用户
    QString workstation;   // 工作站
    QString kind;          // 操作
    QString record;        // 对象
    QString related;       // 相关对象
    QString details;       // 详情
    QString hash;          // 哈希
    qint64 position = 0;   // the row key: where the row stands in the order rows were written
};

// The kinds of operation, as the log names them.
namespace kinds {
inline const QString kLogin = QStringLiteral("登录");
inline const QString kFailedLogin = QStringLiteral("登录失败");
inline const QString kExit = QStringLiteral("退出");
inline const QString kCreateHousehold = QStringLiteral("创建新户");
inline const QString kAddPerson = QStringLiteral("添加人口");
inline const QString kMoveInPerson = QStringLiteral("迁入人口");
inline const QString kModifyHousehold = QStringLiteral("修改户口");
inline const QString kModifyPerson = QStringLiteral("修改人口");
inline const QString kMovePersonOut = QStringLiteral("人口迁出");
inline const QString kCancelPerson = QStringLiteral("注销人口");
inline const QString kMoveHouseholdOut = QStringLiteral("户口迁出");
inline const QString kCancelHousehold = QStringLiteral("注销户口");
inline const QString kPrintSheet = QStringLiteral("打印");
inline const QString kPrintReport = QStringLiteral("打印报表");
inline const QString kExportPdf = QStringLiteral("导出PDF");
// A list, a statistics table or the log itself written to a CSV, Excel or picture file.
inline const QString kExport = QStringLiteral("导出");
inline const QString kBackup = QStringLiteral("备份数据库");
inline const QString kRestore = QStringLiteral("恢复数据库");
inline const QString kClearRegister = QStringLiteral("清空户籍数据");
inline const QString kClearUsers = QStringLiteral("清空用户数据");
inline const QString kClearAll = QStringLiteral("清空全部数据");
inline const QString kAddUser = QStringLiteral("添加用户");
inline const QString kChangePassword = QStringLiteral("修改密码");
inline const QString kDeleteUser = QStringLiteral("删除用户");
// Households and persons brought in from another office system's file.
inline const QString kImport = QStringLiteral("导入");
// A certificate issued at the counter, and one withdrawn.
inline const QString kIssueCertificate = QStringLiteral("开具证明");
inline const QString kWithdrawCertificate = QStringLiteral("撤回证明");
// Every kind, in the order the viewer offers them.
const QStringList& all();
}  // namespace kinds

// The workstation's host name.
QString thisWorkstation();

// Appends the entry as the chain's next row, inside the transaction the caller has begun (the
// connection must be in a write transaction). Throws StoreError.
void append(Connection& db, const Actor& actor, const Entry& entry);
// An entry for work outside the register, once it is done or refused (a login, an exit, a print, a
// file copy), in a transaction of its own. Throws StoreError.
void record(Connection& db, const Actor& actor, const Entry& entry);

// "列：旧 → 新" for each column whose value differs; the columns whose values are equal are left out.
QString changes(const QStringList& columns, const QStringList& before, const QStringList& after);
// "列：值" for each column: what a row held.
QString values(const QStringList& columns, const QStringList& row);

// What the viewer asks for; empty parts do not filter.
struct Filter {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString user;
    QString kind;
    // A household number, identity card number or user name: matches 对象 and 相关对象.
    QString record;
};

// Up to `limit` rows matching the filter, newest first, all written before the row at position
// `before` when given.
// Throws StoreError.
QList<Row> newestFirst(Connection& db, const Filter& filter, std::optional<qint64> before, int limit);

// A name's failed logins in a row: since its last login, and no older than a given time.
struct FailedLogins {
    int count = 0;
    QDateTime newest;  // when the last of them was written; invalid when there is none
};
// Counts at most `atMost` of them: the login's wait grows no longer past some number. The name
// compares as 对象 does, without regard to letter case. Throws StoreError.
FailedLogins failedLoginsSince(Connection& db, const QString& name, const QDateTime& since, int atMost);

// Which kind of record a history is asked for.
enum class RecordKind { Household, Person };
// Every row of the record, oldest first. A person's history follows the person through a changed
// identity card number and includes the creation of the household the person heads. Throws StoreError.
QList<Row> history(Connection& db, RecordKind kind, const QString& key);

// What walking the chain found.
struct Verdict {
    enum class Outcome { Intact, Altered, Removed, Inserted, Missing };
    Outcome outcome = Outcome::Intact;
    qint64 rows = 0;
    // The first row found wrong (for Removed: the first missing sequence number).
    qint64 sequence = 0;
    // The verdict in plain Chinese, for the operator.
    QString message;
};
// Walks the whole chain in the order rows were written. `eachRow`, when given, sees every row's
// 序号 (0 when it has none) and 哈希 as stored, also past the first row found wrong. Throws StoreError.
using RowSeen = std::function<void(qint64 sequence, QByteArrayView hash)>;
Verdict verify(Connection& db, const RowSeen& eachRow = {});

}  // namespace huji::store::oplog
