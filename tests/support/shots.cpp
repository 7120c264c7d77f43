#include "support/shots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace huji::test {

QString shotsFolder() {
    const QString folder = qEnvironmentVariable("HUJI_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
    }
    return folder;
}

void shoot(QWidget* widget, const QString& name) {
    QVERIFY2(widget != nullptr, qPrintable(QStringLiteral("nothing to render as %1").arg(name)));
    const QString folder = shotsFolder();
    QVERIFY2(!folder.isEmpty(), "HUJI_SHOTS names no folder");
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    QFile::remove(file);
    // Pending layouts and paints first, so that the picture shows what the operator would see.
    QApplication::processEvents();
    QVERIFY2(widget->grab().save(file), qPrintable(file));
    QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
}

}  // namespace huji::test
