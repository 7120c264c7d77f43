#include "shell/fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <utility>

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
    const QStringList files = folder.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files);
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
    // A text is drawn by the first of these that holds each character: the faces beyond the basic plane
    // come after every face that could stand for 宋体 itself, which they cannot.
    QFont::insertSubstitutions(QStringLiteral("宋体"), QStringList{kPaperFamily, QStringLiteral("SimSun"), kSongFamily}
                                                           << kPaperBeyondFamilies << QStringLiteral("AR PL UMing CN"));
    QFont::insertSubstitutions(QStringLiteral("SimSun"),
                               QStringList{kPaperFamily, kSongFamily} << kPaperBeyondFamilies);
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

namespace {

constexpr char32_t kBasicPlaneSize = 0x10000;
// Control characters come back as blanks whichever the PDF names: the glyphs they share are no gap.
constexpr char32_t kFirstPrinted = 0x20;

bool isSurrogate(char32_t code) {
    return code >= 0xD800 && code < 0xE000;
}

}  // namespace

GlyphTextGaps::GlyphTextGaps(const QFont& font) : misread_(kBasicPlaneSize, false) {
    const QRawFont face = QRawFont::fromFont(font);
    QList<char32_t> codes;
    for (char32_t code = kFirstPrinted; code < kBasicPlaneSize; ++code) {
        if (!isSurrogate(code)) {
            codes << code;
        }
    }
    const QString all = QString::fromUcs4(codes.constData(), codes.size());
    const QList<quint32> glyphs = face.glyphIndexesForString(all);
    QHash<quint32, char32_t> lowest;
    for (qsizetype i = 0; i < codes.size() && i < glyphs.size(); ++i) {
        const char32_t code = codes[i];
        // A character the face lacks, or one whose glyph a lower code point already names.
        if (glyphs[i] == 0 || lowest.contains(glyphs[i])) {
            misread_[code] = true;
        } else {
            lowest.insert(glyphs[i], code);
        }
    }
}

bool GlyphTextGaps::misread(QStringView text) const {
    for (const QChar c : text) {
        if (c.isSurrogate() || misread_[c.unicode()]) {
            return true;
        }
    }
    return false;
}

const GlyphTextGaps& glyphTextGaps(const QFont& font) {
    static std::mutex guard;
    static QList<std::pair<QFont, std::shared_ptr<const GlyphTextGaps>>> known;
    const std::lock_guard lock(guard);
    for (const auto& [measured, gaps] : known) {
        if (measured == font) {
            return *gaps;
        }
    }
    known.append({font, std::make_shared<const GlyphTextGaps>(font)});
    return *known.last().second;
}

}  // namespace huji
