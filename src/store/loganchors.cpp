#include "store/loganchors.h"

#include <syslog.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "store/backend.h"
#include "store/backups.h"
#include "store/errors.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"

namespace huji::store::loganchors {

namespace {

const QString kLineStart = QStringLiteral("操作日志链头");
// Long enough for a journal of years; a journal that takes longer is reported as unread.
constexpr int kJournalWaitMs = 120000;

// A line of the journal is one line: a path with a line break in it must not make two.
QString oneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// syslog(3) reports no failure of its own: a journal that is not there loses the line, and the
// work it follows stands.
void toSyslog(const QString& line) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("huji", LOG_PID, LOG_USER); });
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

struct SinkSlot {
    QMutex lock;
    Sink sink;
};

SinkSlot& sinkSlot() {
    static SinkSlot slot;
    return slot;
}

// Copies and restores run on threads of their own, so the sink is taken under the lock.
void deliver(const QString& line) {
    Sink sink;
    {
        const QMutexLocker locked(&sinkSlot().lock);
        sink = sinkSlot().sink;
    }
    if (sink) {
        sink(line);
    } else {
        toSyslog(line);
    }
}

// The log's first or last row in the order rows were written; none while it is empty.
std::optional<Head> endRow(Connection& db, bool last) {
    if (!hasOperatorLog(db)) {
        return std::nullopt;
    }
    QSqlQuery row = db.run(QStringLiteral("SELECT 序号, 哈希 FROM 操作日志 ORDER BY %1 %2 LIMIT 1")
                               .arg(db.backend().rowKey(), last ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    if (!RecordExists(row)) {
        return std::nullopt;
    }
    return Head{row.value(0).toLongLong(), row.value(1).toString()};
}

void anchorFrom(const QString& name, const QString& reason, const std::function<std::optional<Head>()>& read) {
    try {
        if (const std::optional<Head> head = read()) {
            deliver(anchorLine(name, *head, reason));
        }
    } catch (const StoreError& error) {
        deliver(QStringLiteral("%1未能读出 register=%2 缘由=%3 原因=%4")
                    .arg(kLineStart, oneLine(name), reason, oneLine(error.message())));
    }
}

// The log as anchors are compared with it: the hash of each number an anchor names (the first row
// of that number, in the order written), the highest number, and whether it has rows at all.
struct LogHashes {
    QHash<qint64, QString> bySequence;
    qint64 end = 0;
    bool empty = true;
};

// The log's first row, which tells the register's own copies from another's.
struct LogStart {
    std::optional<QString> first;
    bool empty() const { return !first; }
};

LogStart readStart(Connection& db) {
    const std::optional<Head> first = endRow(db, false);
    return {first ? std::optional(first->hash) : std::nullopt};
}

// One anchor and where it was read, for the operator: "副本 每日-2026-12-22.mdb", "系统日志（恢复数据库）".
struct Anchor {
    Head head;
    QString source;
};

// What the anchors found to read.
struct Anchors {
    QList<Anchor> anchors;
    int copies = 0;
    QStringList withoutLog;
    QStringList foreign;
    QStringList undecided;
    QStringList unreadable;
    QString journal;  // what the journal gave, for the operator
};

// The names the program gives its own copies begin as copyName makes them.
bool programsOwnCopy(const QString& fileName) {
    for (backups::Kind kind : {backups::Kind::BeforeClearing, backups::Kind::Daily, backups::Kind::BeforeRestore}) {
        const QString name = backups::copyName(kind, QDateTime());
        if (fileName.startsWith(name.left(name.indexOf(QLatin1Char('-')) + 1))) {
            return true;
        }
    }
    return false;
}

struct CopyLog {
    std::optional<Head> first;
    std::optional<Head> last;
};

CopyLog readCopy(const QString& path) {
    verifyCopy(path);
    Connection db(sqliteFileAsItLies(), path, true);
    return {endRow(db, false), endRow(db, true)};
}

void addCopy(Anchors& found, const QFileInfo& file, const LogStart& log) {
    CopyLog copy;
    try {
        copy = readCopy(file.absoluteFilePath());
    } catch (const StoreError&) {
        found.unreadable << file.fileName();
        return;
    }
    if (!copy.last) {
        found.withoutLog << file.fileName();
        return;
    }
    if (!programsOwnCopy(file.fileName())) {
        if (log.empty()) {
            found.undecided << file.fileName();
            return;
        }
        if (copy.first->hash != *log.first) {
            found.foreign << file.fileName();
            return;
        }
    }
    ++found.copies;
    const QString source = QStringLiteral("副本 %1").arg(file.fileName());
    // Its first row too: a log made anew differs from the copy from its first row on.
    found.anchors << Anchor{*copy.first, source} << Anchor{*copy.last, source};
}

void readCopies(Anchors& found, const QString& folder, const LogStart& log) {
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        addCopy(found, file, log);
    }
}

// The register's own lines of the journal's text; lines of other registers and other lines are left out.
QList<Anchor> journalAnchors(const QString& text, const QString& name) {
    static const QRegularExpression line(
        QStringLiteral("^%1 register=(.+) 序号=(\\d+) 哈希=([0-9a-f]+) 缘由=(\\S+)$").arg(kLineStart));
    QList<Anchor> anchors;
    for (const QString& entry : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(entry.trimmed());
        if (match.hasMatch() && match.captured(1) == name) {
            anchors << Anchor{{match.captured(2).toLongLong(), match.captured(3)},
                              QStringLiteral("系统日志（%1）").arg(match.captured(4))};
        }
    }
    return anchors;
}

void readJournal(Anchors& found, const QString& name) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("journalctl"));
    if (program.isEmpty()) {
        found.journal = QStringLiteral("系统日志读不到：本机没有 journalctl 命令");
        return;
    }
    QProcess journal;
    journal.start(program, {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("cat"), QStringLiteral("-t"),
                            QStringLiteral("huji")});
    if (!journal.waitForStarted()) {
        found.journal = QStringLiteral("系统日志读不到：journalctl 无法运行");
        return;
    }
    if (!journal.waitForFinished(kJournalWaitMs)) {
        journal.kill();
        journal.waitForFinished();
        found.journal = QStringLiteral("系统日志读不到：journalctl 在 %1 秒内没有读完").arg(kJournalWaitMs / 1000);
        return;
    }
    if (journal.exitStatus() != QProcess::NormalExit || journal.exitCode() != 0) {
        const QString said = oneLine(QString::fromUtf8(journal.readAllStandardError()).trimmed());
        found.journal = QStringLiteral("系统日志读不到：journalctl 出错（%1）")
                            .arg(said.isEmpty() ? QStringLiteral("退出码 %1").arg(journal.exitCode()) : said);
        return;
    }
    const QList<Anchor> anchors = journalAnchors(QString::fromUtf8(journal.readAllStandardOutput()), name);
    found.anchors << anchors;
    found.journal = anchors.isEmpty() ? QStringLiteral(
                                            "系统日志中没有本户籍数据库的链头记录（只读得到本账号看得见的部分；"
                                            "systemd-journal 组的账号看得见全部）")
                                      : QStringLiteral("系统日志中有本户籍数据库的链头记录 %1 条").arg(anchors.size());
}

enum class Disagreement { Truncated, Emptied, Differs };

std::optional<Disagreement> disagreementOf(const LogHashes& log, const Head& anchor) {
    if (anchor.sequence <= 0) {
        return std::nullopt;
    }
    if (log.empty) {
        return Disagreement::Emptied;
    }
    const auto found = log.bySequence.constFind(anchor.sequence);
    if (found != log.bySequence.constEnd()) {
        return *found == anchor.hash ? std::nullopt : std::optional(Disagreement::Differs);
    }
    return anchor.sequence > log.end ? Disagreement::Truncated : Disagreement::Differs;
}

// The anchor that tells most of each disagreement (the furthest head beyond the log's end, the
// earliest row that differs), and every place an anchor of that kind was read.
struct Found {
    Anchor telling;
    QSet<QString> sources;
};

QString finding(Disagreement kind, const Found& found, const LogHashes& log) {
    const Anchor& anchor = found.telling;
    QString text;
    switch (kind) {
        case Disagreement::Truncated:
            text = QStringLiteral("操作日志末尾的记录被删除了：%1记下的链头是第 %2 条记录，现在的日志只到第 %3 条。")
                       .arg(anchor.source)
                       .arg(anchor.head.sequence)
                       .arg(log.end);
            break;
        case Disagreement::Emptied:
            text = QStringLiteral("操作日志被清空或重建过：%1记下的链头是第 %2 条记录，现在的日志中没有记录。")
                       .arg(anchor.source)
                       .arg(anchor.head.sequence);
            break;
        case Disagreement::Differs:
            text = QStringLiteral(
                       "操作日志与链头记录不符：第 %1 条记录与%2记下的不同，从这条或更早的记录起日志被改写过"
                       "（哈希链是重新算过的），或整个日志被重建过。")
                       .arg(anchor.head.sequence)
                       .arg(anchor.source);
            break;
    }
    if (found.sources.size() > 1) {
        text += QStringLiteral("（共有 %1 处链头记录这样与日志不符）").arg(found.sources.size());
    }
    return text;
}

QStringList findings(const LogHashes& log, const QList<Anchor>& anchors) {
    std::map<Disagreement, Found> found;
    // The same head read from several places is one head.
    QSet<QPair<qint64, QString>> seen;
    for (const Anchor& anchor : anchors) {
        if (seen.contains({anchor.head.sequence, anchor.head.hash})) {
            continue;
        }
        seen.insert({anchor.head.sequence, anchor.head.hash});
        const std::optional<Disagreement> kind = disagreementOf(log, anchor.head);
        if (!kind) {
            continue;
        }
        Found& entry = found[*kind];
        const bool tellsMore = entry.sources.isEmpty() ||
                               (*kind == Disagreement::Differs ? anchor.head.sequence < entry.telling.head.sequence
                                                               : anchor.head.sequence > entry.telling.head.sequence);
        if (tellsMore) {
            entry.telling = anchor;
        }
        entry.sources.insert(anchor.source);
    }
    QStringList lines;
    for (const auto& [kind, entry] : found) {
        lines << finding(kind, entry, log);
    }
    return lines;
}

QString listed(const QString& what, const QStringList& files) {
    return QStringLiteral("%1，没有用来核对：%2。").arg(what, files.join(QStringLiteral("、")));
}

QStringList readingNotes(const Anchors& found) {
    QStringList notes;
    if (!found.foreign.isEmpty()) {
        notes << listed(QStringLiteral("另一个户籍数据库的副本（操作日志的第一条记录与本数据库的不同）"),
                        found.foreign);
    }
    if (!found.undecided.isEmpty()) {
        notes << listed(QStringLiteral("现在的日志中没有记录，看不出是不是本户籍数据库的副本"), found.undecided);
    }
    if (!found.withoutLog.isEmpty()) {
        notes << listed(QStringLiteral("副本中没有操作日志的记录"), found.withoutLog);
    }
    if (!found.unreadable.isEmpty()) {
        notes << listed(QStringLiteral("不是户籍数据库或读不出的文件"), found.unreadable);
    }
    return notes;
}

}  // namespace

QString registerName(const Backend& backend, const RegisterLocation& location) {
    if (backend.isServer()) {
        return oneLine(backend.describe(location));
    }
    const QFileInfo file(location.sqliteFile);
    const QString canonical = file.canonicalFilePath();
    return oneLine(canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical);
}

QString anchorLine(const QString& registerName, const Head& head, const QString& reason) {
    return QStringLiteral("%1 register=%2 序号=%3 哈希=%4 缘由=%5")
        .arg(kLineStart, oneLine(registerName))
        .arg(head.sequence)
        .arg(head.hash, reason);
}

Sink replaceSink(Sink sink) {
    const QMutexLocker locked(&sinkSlot().lock);
    std::swap(sinkSlot().sink, sink);
    return sink;
}

void anchorHead(Connection& db, const QString& reason) {
    anchorFrom(registerName(db.backend(), db.where()), reason, [&] { return endRow(db, true); });
}

void anchorRegister(const Backend& backend, const RegisterLocation& location, const QString& reason) {
    anchorFrom(registerName(backend, location), reason, [&] {
        Connection db(backend, location, true);
        return endRow(db, true);
    });
}

void anchorCopy(const QString& registerName, const QString& copyPath, const QString& reason) {
    anchorFrom(registerName, reason, [&] {
        Connection db(sqliteFileAsItLies(), copyPath, true);
        return endRow(db, true);
    });
}

struct Check::State {
    QString backupFolder;
    Anchors found;
    // Only the numbers anchors name are kept of the walk: a log of millions of rows is not held.
    QSet<qint64> named;
    LogHashes log;
};

Check::Check(Connection& db, const QString& registerName, const QString& backupFolder)
    : state_(std::make_unique<State>()) {
    state_->backupFolder = backupFolder;
    readCopies(state_->found, backupFolder, readStart(db));
    readJournal(state_->found, registerName);
    for (const Anchor& anchor : state_->found.anchors) {
        state_->named.insert(anchor.head.sequence);
    }
}

Check::~Check() = default;

void Check::see(qint64 sequence, QByteArrayView hash) {
    LogHashes& log = state_->log;
    log.empty = false;
    log.end = std::max(log.end, sequence);
    if (state_->named.contains(sequence) && !log.bySequence.contains(sequence)) {
        log.bySequence.insert(sequence, QString::fromUtf8(hash));
    }
}

Report Check::report() const {
    const Anchors& found = state_->found;
    const LogHashes& log = state_->log;
    Report report;
    report.lines << QStringLiteral("链头记录：备份文件夹 %1 中可核对的副本 %2 个；%3。")
                        .arg(QDir::toNativeSeparators(state_->backupFolder))
                        .arg(found.copies)
                        .arg(found.journal);
    report.lines << readingNotes(found);
    const QStringList disagreements = findings(log, found.anchors);
    report.agrees = disagreements.isEmpty();
    if (!report.agrees) {
        report.lines << disagreements;
    } else if (found.anchors.isEmpty()) {
        report.lines << QStringLiteral("没有可核对的链头记录：日志末尾被删掉的记录、被清空或重建的日志都查不出来。");
    } else {
        report.lines << QStringLiteral("链头记录都与操作日志相符。");
    }
    return report;
}

}  // namespace huji::store::loganchors
