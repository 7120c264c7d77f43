#include <QApplication>

#include "app/launch.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (!huji::launch()) {
        return 1;
    }
    return QApplication::exec();
}
