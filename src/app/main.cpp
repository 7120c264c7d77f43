/*
 * Answers command line requests before a QApplication exists, and enters the event loop only once
 * the second check and the launch have passed.
 */
#include <QApplication>

#include "app/commandline.h"
#include "app/launch.h"

int main(int argc, char* argv[]) {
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
    return QApplication::exec();
}
