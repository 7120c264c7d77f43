#include "shell/fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

namespace huji {

namespace {

void registerPaperFont() {
    const QDir folder(paperFontFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.otf")}, QDir::Files);
    if (files.isEmpty()) {
        qWarning("huji: no paper font in %s; PDF files may carry a wrong text layer", qPrintable(folder.path()));
    }
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(folder.filePath(file)) < 0) {
            qWarning("huji: the font %s could not be loaded", qPrintable(folder.filePath(file)));
        }
    }
}

}  // namespace

QString paperFontFolder() {
    const QStringList folders = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts")),
                                 QStringLiteral(HUJI_INSTALLED_FONT_DIR), QStringLiteral(HUJI_BUILD_FONT_DIR)};
    for (const QString& folder : folders) {
        if (QDir(folder).exists()) {
            return folder;
        }
    }
    return folders.last();
}

void installFonts() {
    registerPaperFont();
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {kPaperFamily, QStringLiteral("SimSun"), kSongFamily, QStringLiteral("AR PL UMing CN")});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {kPaperFamily, kSongFamily});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {QStringLiteral("SimHei"), kSansFamily});
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {kSansFamily});
    // One face for Chinese and digits alike keeps them on one baseline.
    QFont application = QApplication::font();
    application.setFamilies({kSansFamily});
    QApplication::setFont(application);
}

QFont songFont(qreal pointSize, bool bold) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void useSongFont(QWidget* widget, qreal pointSize) {
    widget->setFont(songFont(pointSize));
}

}  // namespace huji
