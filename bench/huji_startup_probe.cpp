#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/commandline.h"
#include "app/launch.h"

namespace {

// The program as bench_startup starts it: it leaves once the login is painted; given
// HUJI_PROBE_LOGIN=name:password it logs in, waits while the main window sits idle and
// prints what the process holds in memory then: in all, of its own, and of files mapped (the fonts).
QWidget* shownWindow(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QLatin1String(name)) {
            return window;
        }
    }
    return nullptr;
}

void printResidentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:") || line.startsWith("RssAnon:") || line.startsWith("RssFile:")) {
                std::printf("%s\n", line.constData());
            }
        }
    }
}

// A login refused (a message waiting for an answer) fails the probe after a while.
void waitForTheIdleMainWindow() {
    constexpr int kRefusedMilliseconds = 30000;
    QTimer::singleShot(kRefusedMilliseconds, [] { std::_Exit(EXIT_FAILURE); });
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (shownWindow("mainfrm") == nullptr) {
            return;
        }
        poll->stop();
        constexpr int kIdleMilliseconds = 2000;
        QTimer::singleShot(kIdleMilliseconds, [] {
            printResidentMemory();
            QCoreApplication::exit(0);
        });
    });
    poll->start(50);
}

void probeTheStart() {
    QTimer::singleShot(0, [] {
        QWidget* login = shownWindow("frmdl");
        if (login == nullptr) {
            QCoreApplication::exit(1);
            return;
        }
        QPixmap painted = login->grab();
        const QStringList account = qEnvironmentVariable("HUJI_PROBE_LOGIN").split(QLatin1Char(':'));
        if (painted.isNull() || account.size() != 2) {
            QCoreApplication::exit(painted.isNull() ? 1 : 0);
            return;
        }
        login->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(account[0]);
        login->findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(account[1]);
        login->findChild<QPushButton*>(QStringLiteral("Commok"))->click();
        waitForTheIdleMainWindow();
    });
}
}  // namespace

int main(int argc, char* argv[]) {
    // What the start costs before the program's first line: the libraries loaded and bound.
    if (argc == 2 && qstrcmp(argv[1], "--leave-at-main") == 0) {
        return 0;
    }
    if (const std::optional<int> answered = huji::app::answerCommandLine(argc, argv)) {
        return *answered;
    }
    QApplication app(argc, argv);
    if (const std::optional<int> refused = huji::app::answerWhatTheWindowSystemLeft()) {
        return *refused;
    }
    if (!huji::launch()) {
        return 1;
    }
    probeTheStart();
    return QApplication::exec();
}
