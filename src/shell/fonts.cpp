#include "shell/fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <fontconfig/fontconfig.h>

namespace huji {

namespace {

// The machine's fontconfig set-up with the paper font's folder, made once a process. It stays
// referenced here: Qt gives the current set-up up when its application ends, and a later application
// in the same process (as in the tests) goes on with this one.
FcConfig* setupWithPaperFolder = nullptr;

// Qt reads the faces of an application font afresh at every start: tens of milliseconds for the CJK
// faces. A folder of fontconfig's own is read once and then from fontconfig's cache. The folder joins
// a set-up of the machine's fontconfig, not its application fonts, which Qt empties whenever it
// forgets its own.
bool addToFontconfig(const QString& folder) {
    if (setupWithPaperFolder != nullptr) {
        return true;
    }
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr) {
        return false;
    }
    const QByteArray entry = "<fontconfig><dir>" + folder.toHtmlEscaped().toUtf8() + "</dir></fontconfig>";
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(entry.constData()), FcTrue) ||
        !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return false;
    }
    setupWithPaperFolder = config;
    return true;
}

// Qt may have listed the faces before the folder joined (a window shown first): it lists them again.
bool paperFamilyListed() {
    if (QFontDatabase::hasFamily(kPaperFamily)) {
        return true;
    }
    QFontDatabase::removeAllApplicationFonts();
    return QFontDatabase::hasFamily(kPaperFamily);
}

void addApplicationFonts(const QDir& folder, const QStringList& files) {
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(folder.filePath(file)) < 0) {
            qWarning("huji: the font %s could not be loaded", qPrintable(folder.filePath(file)));
        }
    }
}

void registerPaperFont() {
    const QDir folder(paperFontFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.otf")}, QDir::Files);
    if (files.isEmpty()) {
        qWarning("huji: no paper font in %s; PDF files may carry a wrong text layer", qPrintable(folder.path()));
        return;
    }
    if (!addToFontconfig(folder.path()) || !paperFamilyListed()) {
        addApplicationFonts(folder, files);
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
