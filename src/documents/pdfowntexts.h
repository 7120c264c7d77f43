#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QIODevice;

namespace huji {

// A text whose glyphs alone would not give it back (see GlyphTextGaps), and the box on its page
// where its first glyph is drawn, in the painter's device units.
struct OwnText {
    QRectF box;
    QString text;
};

// Writes `document`, as QPdfWriter writes it, to `marked` with each text of `pages[n]` (those of
// page n, in any order) given its own text in the text layer: the glyphs drawn from inside its box
// are marked as one span whose ActualText is the text, which readers take instead of the glyphs'
// names. Pages with no such texts are copied as they are; the document is read and written an
// object at a time. False when the document is not of that writer's shape or `marked` could not be
// written.
bool giveOwnTexts(QIODevice& document, const QList<QList<OwnText>>& pages, QIODevice& marked);

}  // namespace huji
