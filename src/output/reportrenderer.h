#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include "output/reportlayout.h"

class QPainter;

namespace huji {
class GlyphTextGaps;
class OwnTexts;
}  // namespace huji

namespace huji::store {
class RegisterTableModel;
}

namespace huji::output {

// One text of a page, placed in centimetres from the paper's top left corner.
struct PlacedText {
    QString section;
    QString control;
    QString text;
    QRectF rect;
    QFont font;
    // Its glyphs alone would not give the text back in a PDF (see GlyphTextGaps).
    bool ownText = false;
};

// Lays a report out page by page and paints any one page, for the preview, the printer and PDF
// alike. Every band has a fixed height, so the pages are counted without reading a row and a page
// reads only its own rows.
class ReportRenderer {
  public:
    // The totals count the rows with a value in their column; they are counted when the page that
    // shows them is first laid out.
    ReportRenderer(ReportLayout layout, const store::RegisterTableModel& rows);

    // The rows its model reads at a time: more than any page holds, so that the first page reads hardly
    // more than it shows, and a first reading that is full says there are rows after the first page.
    static int rowsReadTogether(const ReportLayout& layout);

    const ReportLayout& layout() const { return layout_; }
    // The rows the model shows: until it shows them all, those of its first reading, which are more
    // than the first page holds.
    int rowCount() const;
    const store::RegisterTableModel& rows() const { return rows_; }
    int pageCount() const;
    // What page `page` (from 0) shows. Throws StoreError when its rows cannot be read.
    QList<PlacedText> pageContents(int page) const;
    // Paints the page with the paper's corner at the painter's origin, `dotsPerCm` device units to
    // the centimetre, keeping its own texts in `ownTexts` when given. Throws StoreError.
    void paintPage(QPainter& painter, int page, double dotsPerCm, OwnTexts* ownTexts = nullptr) const;

  private:
    double bodyTop(int page) const;
    double bodyBottom() const;
    // Detail bands that fit between the headers and the page footer of page `page`.
    int rowsThatFit(int page) const;
    int rowsOnPage(int page) const;
    int firstRow(int page) const;
    int pagesOfRows() const;
    bool footerOnExtraPage() const;
    void place(QList<PlacedText>& texts, const ReportSection& section, double top, const QStringList* row) const;
    // Throws StoreError.
    int total(const QString& column) const;

    ReportLayout layout_;
    const store::RegisterTableModel& rows_;
    mutable QHash<QString, int> totals_;
    QList<int> fieldColumns_;
    // Those of each control's font by band name, looked up once.
    QHash<QString, QList<const GlyphTextGaps*>> gaps_;
};

// Paints the texts of a page with the paper's corner at the painter's origin, `dotsPerCm` device
// units to the centimetre, and keeps those marked ownText in `ownTexts` (on the page it began last)
// when given. Safe on any thread for a painter of that thread: it reads nothing.
void paintTexts(QPainter& painter, const QList<PlacedText>& texts, double dotsPerCm, OwnTexts* ownTexts = nullptr);

}  // namespace huji::output
