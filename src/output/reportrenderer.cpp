#include "output/reportrenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "documents/pdffile.h"
#include "shell/fonts.h"
#include "store/dataenvironment.h"

namespace huji::output {

namespace {
// Bands that fill a page exactly still fit, whatever the rounding of centimetres.
constexpr double kSlack = 1e-6;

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
    for (const ReportSection* section :
         {&layout_.reportHeader, &layout_.pageHeader, &layout_.detail, &layout_.pageFooter, &layout_.reportFooter}) {
        QList<const GlyphTextGaps*>& gaps = gaps_[section->name];
        for (const ReportControl& control : section->controls) {
            gaps << &glyphTextGaps(control.font);
        }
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
    const QList<const GlyphTextGaps*> gaps = gaps_.value(section.name);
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
        const bool ownText = gaps.value(i) != nullptr && gaps.value(i)->misread(text);
        texts.append({section.name, control.name, text, rect, control.font, ownText});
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

void ReportRenderer::paintPage(QPainter& painter, int page, double dotsPerCm, OwnTexts* ownTexts) const {
    paintTexts(painter, pageContents(page), dotsPerCm, ownTexts);
}

void paintTexts(QPainter& painter, const QList<PlacedText>& texts, double dotsPerCm, OwnTexts* ownTexts) {
    painter.save();
    painter.setPen(Qt::black);
    for (const PlacedText& text : texts) {
        if (text.text.isEmpty()) {
            continue;
        }
        // A font set once for the texts that share it: each change of font is written to a PDF
        // page's stream again.
        if (painter.font() != text.font) {
            painter.setFont(text.font);
        }
        const QRectF box(text.rect.left() * dotsPerCm, text.rect.top() * dotsPerCm, text.rect.width() * dotsPerCm,
                         text.rect.height() * dotsPerCm);
        // Unclipped: a text is elided to its field already, and a clip of its own would be written
        // to the page for every text.
        const QString shown = singleLine(text.text);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, shown);
        if (text.ownText && ownTexts != nullptr) {
            ownTexts->add(painter.transform().mapRect(box), shown);
        }
    }
    painter.restore();
}

}  // namespace huji::output
