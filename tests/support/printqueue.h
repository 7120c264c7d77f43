#pragma once

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace huji::test {

// A CUPS scheduler of the test's own, in a temporary folder and reached only through its socket
// there (never a network printer), with one cups-pdf queue as its default. The scheduler is
// stopped when the object goes, whatever happened.
class PrintQueue {
  public:
    static inline const QString kQueue = QStringLiteral("huji-test");

    PrintQueue() = default;
    ~PrintQueue();
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    // Why this machine cannot run one (not root, CUPS or cups-pdf missing); empty when it can.
    static QString unavailableBecause();
    // Starts the scheduler and points this process's CUPS client at it; false with `error` set.
    bool start(QString& error);
    bool addDefaultQueue(QString& error);
    bool removeQueue(QString& error);
    void stop();

    // The scheduler's page log: one line per finished job, "queue user job [date] total pages ...".
    QString pageLog() const;
    // The document of job `job` as the scheduler spooled it.
    QString spooledDocument(int job) const;
    // Removes what cups-pdf wrote for job `job`: its output folder is the machine's (by default
    // the job owner's ~/PDF), not the scheduler's.
    void removePrintedOutput(int job) const;

  private:
    bool addDefaultQueueOnce(QString& error);
    bool run(const QString& program, const QStringList& arguments, QString& error) const;
    QString path(const QString& name) const { return folder_.filePath(name); }

    QTemporaryDir folder_;
    QDateTime started_;
    QProcess scheduler_;
};

}  // namespace huji::test
