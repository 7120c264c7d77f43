#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class QWidget;

namespace huji {

// The face that stands in for 宋体: Noto Serif CJK SC, derived so that every PDF's text layer says
// what its glyphs show.
inline const QString kPaperFamily = QStringLiteral("Huji Serif CJK SC");
// The faces that stand in for it beyond the basic plane (CJK Extension B and on), in turn.
inline const QStringList kPaperBeyondFamilies = {QStringLiteral("Huji Serif CJK Ext B"),
                                                 QStringLiteral("Huji Serif CJK Ext G")};

// Where the paper font's files lie: beside the program started from the build, in the machine's
// shared folder once installed, else the build's own folder (the tests and benchmarks live elsewhere in it).
QString paperFontFolder();

// Registers the paper font and lets screens ask for 宋体 by name: on machines without it the paper
// font (or else another Song face) stands in.
void installFonts();

// The Simplified Chinese faces of the screens. Asked for by name, so that a machine whose locale says
// nothing of Chinese (LANG=C) does not fall back on the Japanese forms of the same Noto family.
inline const QString kSansFamily = QStringLiteral("Noto Sans CJK SC");
inline const QString kSongFamily = QStringLiteral("Noto Serif CJK SC");

// The Song face of the headings, questions, reports and the splash picture.
QFont songFont(qreal pointSize, bool bold = false);
void useSongFont(QWidget* widget, qreal pointSize);

// Which texts drawn in a font a PDF's glyphs alone would not give back. Qt's PDF writer names each
// glyph by the lowest code point of the basic plane that the face sends to it: a character beyond the
// basic plane gets no text, one whose glyph the face shares with a lower code point gets that one
// (／ comes back as ∕), and one the face lacks is drawn by another face that may share its glyph too.
class GlyphTextGaps {
  public:
    explicit GlyphTextGaps(const QFont& font);
    // True when `text` holds any such character.
    bool misread(QStringView text) const;

  private:
    // One flag per code point of the basic plane: its glyph does not say it.
    std::vector<bool> misread_;
};

// The gaps of the face `font` draws with, found once for each font. Safe on any thread.
const GlyphTextGaps& glyphTextGaps(const QFont& font);

}  // namespace huji
