#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "store/connection.h"

// Anchors of the operator log: its chain's head (the last row's 序号 and 哈希) kept where the
// register's writers cannot rewrite it. A chain alone cannot tell rows removed at its end, an emptied
// or re-created log, or a log rewritten with its hashes worked out again; a head kept elsewhere can.
// Every copy of the register holds its log, so its last row is an anchor; after a copy, a restore
// and a clearing the program also writes the head to the system's journal, one line through
// syslog(3):
//   操作日志链头 register=<the register> 序号=<n> 哈希=<hex> 缘由=<why>
// The register is the SQLite file's canonical path, or the server's description.
namespace huji::store::loganchors {

// Why a head was anchored; one word each, so that the journal's lines stay parseable.
namespace reasons {
inline const QString kBackup = QStringLiteral("备份数据库");
inline const QString kDailyCopy = QStringLiteral("每日自动备份");
inline const QString kBeforeClearing = QStringLiteral("清空前自动备份");
inline const QString kBeforeRestore = QStringLiteral("恢复前自动备份");
inline const QString kRestore = QStringLiteral("恢复数据库");
}  // namespace reasons

// The chain's head: the last row's 序号 and 哈希.
struct Head {
    qint64 sequence = 0;
    QString hash;
};

// The register as anchors name it: a file by its canonical path (so that every way of writing
// the path names one register), a server's register as the backend describes it.
QString registerName(const Backend& backend, const RegisterLocation& location);

// The journal's line for a head.
QString anchorLine(const QString& registerName, const Head& head, const QString& reason);

// Where anchor lines go: syslog(3), ident "huji", facility LOG_USER, unless a test has put
// another sink in its place. Returns the sink it replaces; an empty sink puts syslog back.
using Sink = std::function<void(const QString& line)>;
Sink replaceSink(Sink sink);

// Anchors the head of the log on the connection, once the work it follows has committed. A log
// that cannot be read then is told to the journal in its place: the work itself is done, and
// telling the clerk otherwise would be false. Never throws.
void anchorHead(Connection& db, const QString& reason);
// The same for the register at the location, opened read-only through its backend.
void anchorRegister(const Backend& backend, const RegisterLocation& location, const QString& reason);
// Anchors the head a copy of the register just written holds: the snapshot's own head, whatever
// has been written to the register since.
void anchorCopy(const QString& registerName, const QString& copyPath, const QString& reason);

// What the anchors say of the log: lines for the operator, and whether every anchor agrees.
struct Report {
    QStringList lines;
    bool agrees = true;
};

// The anchors of one register, read before its log is walked: the walk shows each row to them (see),
// so that the log is read once for its chain and its anchors alike, and the report compares.
class Check {
  public:
    // Reads every anchor of the register named (each copy in the backup folder, and the journal
    // through `journalctl -q -o cat -t huji` where the machine has one). A journal that cannot be
    // read is said so, and is no failure of the check.
    //
    // Which copies count: the program's own (清空前-, 每日-, 恢复前-) are copies of this register,
    // whatever they say; any other file in the folder counts only when its log begins with the same
    // row as this one; one that begins otherwise is another register's copy and is named as such.
    // Throws StoreError when the log itself cannot be read.
    Check(Connection& db, const QString& registerName, const QString& backupFolder);
    Check(const Check&) = delete;
    Check& operator=(const Check&) = delete;
    ~Check();

    // Each row of the log, in the order written: its 序号 and 哈希 as stored.
    void see(qint64 sequence, QByteArrayView hash);

    // Compares the anchors with the rows seen: rows removed at the log's end, a log emptied or
    // re-created, a row whose hash is not the one an anchor names.
    Report report() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace huji::store::loganchors
