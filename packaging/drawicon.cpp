// Draws the program's icon into the desktop's icon-theme layout: <folder>/<n>x<n>/huji.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "shell/pictures.h"

int main(int argc, char* argv[]) {
    // A build machine has no display; the icon needs none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() < 3) {
        err << "usage: huji_drawicon FOLDER SIZE...\n";
        return 2;
    }
    for (const QString& sizeText : arguments.mid(2)) {
        const int size = sizeText.toInt();
        const QString folder = QStringLiteral("%1/%2x%2").arg(arguments[1]).arg(size);
        const QString path = folder + QStringLiteral("/huji.png");
        if (size <= 0 || !QDir().mkpath(folder) || !huji::pictures::programIcon(size).save(path, "PNG")) {
            err << "huji_drawicon: cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
