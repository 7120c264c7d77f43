/*
 * Copies the register in the background and tells the operator of a failure. StartDailyCopy hands
 * the copying to QtConcurrent, and the watcher's finished signal leads to reportOutcome, which
 * shows the error text that the copy returned. WaitForDailyCopy can get there before the signal
 * does, so the reported flag keeps one failure from being shown twice. The worker does not touch
 * this shared state.
 */
#include "shell/dailycopy.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "shell/guard.h"
#include "shell/mainfrm.h"
#include "shell/seams.h"
#include "store/backups.h"
#include "store/errors.h"
#include "store/paths.h"

namespace huji {

namespace {

struct DailyCopy {
    QFutureWatcher<QString>* watcher = nullptr;
    QDate attempted;
    // True while there is no outcome to tell: before the first copy and after reportOutcome has
    // dealt with one.
    bool reported = true;
};

DailyCopy& dailyCopy() {
    static DailyCopy state;
    return state;
}

// Runs on the copy's own thread: everything it needs comes in by value.
QString copyRegister(const QString& registerFile, const QString& directory, const QDateTime& at) {
    try {
        store::backups::writeCopy(registerFile, directory, store::backups::Kind::Daily, at);
        // An empty text stands for success; reportOutcome shows any other.
        return {};
    } catch (const store::StoreError& error) {
        return error.message();
    }
}

void reportOutcome() {
    DailyCopy& state = dailyCopy();
    if (state.reported || state.watcher == nullptr) {
        return;
    }
    // Set before the message, so that a second call while it is open finds nothing left to report.
    state.reported = true;
    const QString failure = state.watcher->result();
    if (!failure.isEmpty()) {
        ShowMessage(theMainWindow(), QStringLiteral("今天的自动备份没有成功，请尽快手动备份数据库。\n") + failure,
                    kWarningTitle);
    }
}

QFutureWatcher<QString>* watcher() {
    DailyCopy& state = dailyCopy();
    if (state.watcher == nullptr) {
        // The watcher is created and connected once and reused for later copies; connecting again
        // for each copy would run the handlers several times.
        state.watcher = new QFutureWatcher<QString>(QCoreApplication::instance());
        QObject::connect(state.watcher, &QFutureWatcher<QString>::finished, state.watcher, reportOutcome);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, state.watcher, WaitForDailyCopy);
    }
    return state.watcher;
}

}  // namespace

void StartDailyCopy() {
    DailyCopy& state = dailyCopy();
    const QDateTime now = seams().now();
    const QString directory = store::backups::backupDirectory();
    const bool running = state.watcher != nullptr && state.watcher->isRunning();
    // One attempt a day: a failure is told once, not at every login after it.
    if (running || state.attempted == now.date() ||
        QFileInfo::exists(directory + QLatin1Char('/') + store::backups::copyName(store::backups::Kind::Daily, now))) {
        return;
    }
    // The date is noted before the outcome is known, and only in memory, so after a restart a
    // failed copy is tried again unless a file of that name exists.
    state.attempted = now.date();
    state.reported = false;
    watcher()->setFuture(QtConcurrent::run(copyRegister, store::registerPath(), directory, now));
}

void WaitForDailyCopy() {
    DailyCopy& state = dailyCopy();
    if (state.watcher == nullptr) {
        return;
    }
    state.watcher->waitForFinished();
    reportOutcome();
}

}  // namespace huji
