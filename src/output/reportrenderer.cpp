#include "output/reportrenderer.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "store/dataenvironment.h"

namespace huji::output {

namespace {
// Bands that fill a page exactly still fit, whatever the rounding of centimetres.
constexpr double kSlack = 1e-6;

// The line width QPainter::drawText gives a line that does not wrap.
constexpr double kUnboundedWidth = 0x01000000;

// What drawText with Qt::TextSingleLine shows of a text: its line breaks as spaces.
QString singleLine(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

int bandsThatFit(double space, double band) {
    return band <= 0 ? 0 : std::max(0, static_cast<int>(std::floor((space + kSlack) / band)));
}
}  // namespace

int ReportRenderer::rowsReadTogether(const ReportLayout& layout) {
    // The first page has the report's header besides; one row more than a later page holds.
    const double body = layout.paper.height() - 2 * layout.margin - layout.pageHeader.height - layout.pageFooter.height;
    return bandsThatFit(body, layout.detail.height) + 1;
}

ReportRenderer::ReportRenderer(ReportLayout layout, const store::RegisterTableModel& rows)
    : layout_(std::move(layout)), rows_(rows) {
    for (const ReportControl& control : layout_.detail.controls) {
        fieldColumns_ << static_cast<int>(rows_.columns().indexOf(control.column));
    }
}

int ReportRenderer::rowCount() const {
    return rows_.rowCount();
}

double ReportRenderer::bodyTop(int page) const {
    const double top = layout_.margin + (page == 0 ? layout_.reportHeader.height : 0.0);
    return top + layout_.pageHeader.height;
}

double ReportRenderer::bodyBottom() const {
    return layout_.paper.height() - layout_.margin - layout_.pageFooter.height;
}

int ReportRenderer::rowsThatFit(int page) const {
    return bandsThatFit(bodyBottom() - bodyTop(page), layout_.detail.height);
}

int ReportRenderer::rowsOnPage(int page) const {
    return std::clamp(rowCount() - firstRow(page), 0, rowsThatFit(page));
}

int ReportRenderer::firstRow(int page) const {
    return page == 0 ? 0 : rowsThatFit(0) + (page - 1) * rowsThatFit(1);
}

int ReportRenderer::pagesOfRows() const {
    const int first = rowsThatFit(0);
    const int other = std::max(1, rowsThatFit(1));
    if (rowCount() <= first) {
        return 1;
    }
    return 1 + (rowCount() - first + other - 1) / other;
}

bool ReportRenderer::footerOnExtraPage() const {
    const int last = pagesOfRows() - 1;
    const double end = bodyTop(last) + rowsOnPage(last) * layout_.detail.height;
    return end + layout_.reportFooter.height > bodyBottom() + kSlack;
}

int ReportRenderer::pageCount() const {
    return pagesOfRows() + (footerOnExtraPage() ? 1 : 0);
}

void ReportRenderer::place(QList<PlacedText>& texts, const ReportSection& section, double top,
                           const QStringList* row) const {
    for (int i = 0; i < section.controls.size(); ++i) {
        const ReportControl& control = section.controls[i];
        QString text;
        switch (control.kind) {
            case ReportControl::Kind::Caption:
                text = control.text;
                break;
            case ReportControl::Kind::Field:
                // Identifiers always fit their fields; a longer free text ends in "…" rather than
                // in half a character.
                text = elidedToFit(control.font, row != nullptr ? row->value(fieldColumns_.value(i, -1)) : QString(),
                                   control.width);
                break;
            case ReportControl::Kind::Total:
                text = QString::number(total(control.column));
                break;
        }
        const QRectF rect(layout_.margin + control.left, top + control.top, control.width, control.height);
        texts.append({section.name, control.name, text, rect, control.font});
    }
}

int ReportRenderer::total(const QString& column) const {
    // Counting a column of a large table means reading all of it, so it waits until the one page
    // that shows the totals is laid out.
    auto known = totals_.constFind(column);
    if (known == totals_.cend()) {
        known = totals_.insert(column, rows_.countWithValue(column));
    }
    return known.value();
}

QList<PlacedText> ReportRenderer::pageContents(int page) const {
    QList<PlacedText> texts;
    if (page < 0 || page >= pageCount()) {
        return texts;
    }
    double top = layout_.margin;
    if (page == 0) {
        place(texts, layout_.reportHeader, top, nullptr);
        top += layout_.reportHeader.height;
    }
    place(texts, layout_.pageHeader, top, nullptr);
    top += layout_.pageHeader.height;
    const int first = firstRow(page);
    const int count = page < pagesOfRows() ? rowsOnPage(page) : 0;
    for (int row = first; row < first + count; ++row) {
        const QStringList values = rows_.rowValues(row);
        place(texts, layout_.detail, top, &values);
        top += layout_.detail.height;
    }
    if (page == pageCount() - 1) {
        place(texts, layout_.reportFooter, top, nullptr);
    }
    place(texts, layout_.pageFooter, bodyBottom(), nullptr);
    return texts;
}

QFont ReportRenderer::deviceFont(const QFont& font, const QPaintDevice& device) const {
    // A font made for a device anew has to find its glyphs again; one kept finds them at once.
    const int dpi = device.logicalDpiY();
    for (const DeviceFont& known : deviceFonts_) {
        if (known.dpi == dpi && known.font == font) {
            return known.onDevice;
        }
    }
    deviceFonts_.append({font, dpi, QFont(font, &device)});
    return deviceFonts_.last().onDevice;
}

void ReportRenderer::paintPage(QPainter& painter, int page, double dotsPerCm) const {
    const QList<PlacedText> texts = pageContents(page);
    painter.save();
    painter.setPen(Qt::black);
    for (const PlacedText& text : texts) {
        if (text.text.isEmpty()) {
            continue;
        }
        const QRectF box(text.rect.left() * dotsPerCm, text.rect.top() * dotsPerCm, text.rect.width() * dotsPerCm,
                         text.rect.height() * dotsPerCm);
        // One line laid out as QPainter::drawText would, in a font that finds its glyphs at once.
        QTextLayout line(singleLine(text.text), deviceFont(text.font, *painter.device()));
        line.setCacheEnabled(true);
        line.beginLayout();
        QTextLine only = line.createLine();
        only.setLineWidth(kUnboundedWidth);
        only.setPosition(QPointF(0, 0));
        line.endLayout();
        only.draw(&painter, box.topLeft());
    }
    painter.restore();
}

}  // namespace huji::output
