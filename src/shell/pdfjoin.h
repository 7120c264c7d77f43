#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace huji {

// Joins PDF documents written by QPdfWriter into one: page `n` of the result is the next page not
// yet taken of part `partOfPage[n]`, so parts may hold every page, a range of pages or pages taken
// in turns. The document information (title, creator) is the first part's. Each part keeps its own
// resources and embedded font subsets. Empty when a part is not a PDF of that writer's shape or
// `partOfPage` asks for pages a part does not have.
std::optional<QByteArray> joinPdfParts(const QList<QByteArray>& parts, const QList<int>& partOfPage);

}  // namespace huji
