#pragma once

#include <QList>

class QIODevice;

namespace huji {

// Joins PDF documents written by QPdfWriter into one, written to `joined`: page `n` of the result is
// the next page not yet taken of document `documentOfPage[n]`, so documents may hold every page, a
// range of pages or pages taken in turns. The document information (title, creator) is the first
// document's. Each keeps its own resources and embedded font subsets. The documents are read and the
// result written an object at a time, so neither is ever held whole. False, before anything is
// written, when a document is not of that writer's shape or `documentOfPage` asks for pages a
// document does not have; false too when `joined` could not be written.
bool joinPdfFiles(const QList<QIODevice*>& documents, const QList<int>& documentOfPage, QIODevice& joined);

}  // namespace huji
