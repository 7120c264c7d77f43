#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;

namespace huji::output {

class ReportRenderer;

enum class PaintOutcome { Painted, Failed, Stopped };
// Asked before each page is painted, with its number among the pages painted (from 1) and their
// count; false stops the painting.
using PagesReached = std::function<bool(int page, int pages)>;

// A4 upright, the whole sheet printable: a report places its texts from the paper's corner.
QPageLayout wholePaper();
double dotsPerCmOf(const QPaintDevice& device);

// Paints pages first..last (from 0) of the report on a printer or a PDF writer, one after the other.
// Throws StoreError.
PaintOutcome paintPages(const ReportRenderer& renderer, QPagedPaintDevice& device, int first, int last,
                        const PagesReached& reached);

// Writes every page of a report to a PDF file: Failed when the file cannot be written, Stopped (and
// no file left behind) when `reached` said so. The pages are read here in order and painted by
// `painters` threads at once, each into a PDF file of its own beside `path` (gone once done, however
// it ends), joined into one file an object at a time at the end; 0 leaves it to the machine's cores
// (a few at most) and the report's length, 1 paints on this thread alone. Throws StoreError.
PaintOutcome writeReportPdf(const ReportRenderer& renderer, const QString& path, const PagesReached& reached = {},
                            int painters = 0);

}  // namespace huji::output
