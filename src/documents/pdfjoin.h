#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace huji {

// Joins PDF documents written by QPdfWriter into one: page `n` of the result is the next page not
// yet taken of part `partOfPage[n]`, so parts may hold every page, a range of pages or pages taken
// in turns. The document information (title, creator) is the first part's. Each part keeps its own
// resources and embedded font subsets. Empty when a part is not a PDF of that writer's shape or
// `partOfPage` asks for pages a part does not have.
std::optional<QByteArray> joinPdfParts(const QList<QByteArray>& parts, const QList<int>& partOfPage);

// A text whose glyphs alone would not give it back (see GlyphTextGaps), and the box on its page
// where its first glyph is drawn, in the painter's device units.
struct OwnText {
    QRectF box;
    QString text;
};

// `document`, as QPdfWriter writes it, with each text of `pages[n]` (those of page n, in any order)
// given its own text in the text layer: the glyphs drawn from inside its box are marked as one span
// whose ActualText is the text, which readers take instead of the glyphs' names. Pages with no such
// texts are copied as they are. Empty when the document is not of that writer's shape.
std::optional<QByteArray> giveOwnTexts(const QByteArray& document, const QList<QList<OwnText>>& pages);

}  // namespace huji
