#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace huji {

// The face that stands in for 宋体: Noto Serif CJK SC, derived so that every PDF's text layer says
// what its glyphs show.
inline const QString kPaperFamily = QStringLiteral("Huji Serif CJK SC");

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

}  // namespace huji
