/*
 * Runs a private CUPS scheduler as a child process, with its configuration, socket, spool and logs
 * under one temporary folder. A caller checks unavailableBecause(), then calls start() and
 * addDefaultQueue() before printing. start() sets CUPS_SERVER for the whole process, and the
 * lpstat and lpadmin children inherit it, which is how they reach this scheduler. It also notes
 * the start time, by which removePrintedOutput() later tells this run's files from older ones.
 */
#include "support/printqueue.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace huji::test {

namespace {

const QString kScheduler = QStringLiteral("/usr/sbin/cupsd");
// Only checked for existence here; the scheduler finds the backend itself through ServerBin and
// the scheme of the queue's "cups-pdf:/" address.
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

bool writeFile(const QString& path, const QString& text) {
    QFile file(path);
    // The count is compared in UTF-8 bytes, so a short write is a failure too. The file is closed
    // on return, before the scheduler reads it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

PrintQueue::~PrintQueue() {
    // Stopping comes before the members are destroyed, so the folder is not removed under a
    // running scheduler.
    stop();
}

QString PrintQueue::unavailableBecause() {
    if (geteuid() != 0) {
        return QStringLiteral("a private CUPS scheduler runs only as root");
    }
    for (const QString& file : {kScheduler, kBackend, kDriver}) {
        if (!QFileInfo::exists(file)) {
            return file + QStringLiteral(" is missing (packages cups, printer-driver-cups-pdf)");
        }
    }
    return {};
}

bool PrintQueue::start(QString& error) {
    if (!folder_.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    for (const char* folder : {"spool/tmp", "cache", "state", "log", "ppd"}) {
        QDir(folder_.path()).mkpath(QLatin1String(folder));
    }
    // The scheduler hands jobs to filters and the backend as user lp.
    QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Each %1 becomes the temporary folder. PageLog must match the path pageLog() reads, and
    // RequestRoot the one spooledDocument() builds.
    const QString files = QStringLiteral(
                              "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                              "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                              "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                              "FileDevice No\nSandboxing Relaxed\n")
                              .arg(folder_.path());
    // The socket is the sole Listen entry, so no network port is opened. PreserveJobFiles keeps a
    // document in the spool after its job has finished, which spooledDocument() relies on.
    const QString server = QStringLiteral(
                               "Listen %1/cups.sock\nBrowsing Off\nLogLevel warn\nPreserveJobFiles Yes\n"
                               "PreserveJobHistory Yes\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                               .arg(folder_.path());
    if (!writeFile(path(QStringLiteral("cups-files.conf")), files) ||
        !writeFile(path(QStringLiteral("cupsd.conf")), server)) {
        error = QStringLiteral("the scheduler's configuration could not be written");
        return false;
    }
    // One second of slack allows for file times coarser than the clock: with a start at
    // 10:00:00.2, a file stamped 10:00:00 still counts as later than 09:59:59.2.
    started_ = QDateTime::currentDateTime().addSecs(-1);
    scheduler_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -f the scheduler stays in the foreground, so the QProcess child is the scheduler itself
    // and stop() can end it.
    scheduler_.start(kScheduler, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                                  QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
    if (!scheduler_.waitForStarted()) {
        error = scheduler_.errorString();
        return false;
    }
    qputenv("CUPS_SERVER", path(QStringLiteral("cups.sock")).toLocal8Bit());
    // A started process may not have its socket yet, so lpstat is asked up to 100 times with 100
    // ms between, about ten seconds plus the calls themselves. After a failure here the scheduler
    // keeps running until stop() or the destructor.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString notYet;
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, notYet)) {
            return true;
        }
        QThread::msleep(100);
    }
    error = QStringLiteral("the scheduler did not answer");
    return false;
}

bool PrintQueue::addDefaultQueue(QString& error) {
    // A scheduler that has just answered may still drop its first administrative connection on a
    // loaded machine; adding the queue again is harmless.
    constexpr int kAttempts = 5;
    // Four tries, each followed by half a second's wait, then a fifth whose result is final. A
    // success after a failed try leaves the old text in error, so callers must go by the return
    // value.
    for (int attempt = 1; attempt < kAttempts; ++attempt) {
        if (addDefaultQueueOnce(error)) {
            return true;
        }
        QThread::msleep(500);
    }
    return addDefaultQueueOnce(error);
}

bool PrintQueue::addDefaultQueueOnce(QString& error) {
    // The queue must exist before it can become the default, so the second command runs only if
    // the first succeeds. Placed after -p, -E enables the queue and lets it accept jobs.
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                QStringLiteral("-P"), kDriver},
               error) &&
           run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kQueue}, error);
}

bool PrintQueue::removeQueue(QString& error) {
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue}, error);
}

// Can be called repeatedly, or without a start. The scheduler gets ten seconds to end by itself
// before it is killed.
void PrintQueue::stop() {
    if (scheduler_.state() == QProcess::NotRunning) {
        return;
    }
    scheduler_.terminate();
    if (!scheduler_.waitForFinished(10000)) {
        scheduler_.kill();
        scheduler_.waitForFinished();
    }
}

// Empty while the log does not exist yet. It can still be read after stop(), as the folder lasts
// as long as this object.
QString PrintQueue::pageLog() const {
    QFile log(path(QStringLiteral("log/page_log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString PrintQueue::spooledDocument(int job) const {
    // Job 7 gives "spool/d00007-001", the job's first document. The path is built without checking
    // that the file exists.
    return path(QStringLiteral("spool/d%1-001").arg(job, 5, 10, QLatin1Char('0')));
}

void PrintQueue::removePrintedOutput(int job) const {
    const QDir output(QDir::home().filePath(QStringLiteral("PDF")));
    // The text before the number keeps jobs apart: for job 7 the pattern matches "x-job_7.pdf" but
    // not "x-job_17.pdf".
    const QString pattern = QStringLiteral("*-job_%1.pdf").arg(job);
    for (const QFileInfo& file : output.entryInfoList({pattern}, QDir::Files)) {
        // Job numbers repeat between schedulers, so an older file in this shared folder may bear
        // the same one; its earlier time spares it.
        if (file.lastModified() >= started_) {
            QFile::remove(file.filePath());
        }
    }
}

bool PrintQueue::run(const QString& program, const QStringList& arguments, QString& error) const {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() also returns false if the program could not start or takes over 30
    // seconds. The exit code means something only after a normal exit, hence the order.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

}  // namespace huji::test
