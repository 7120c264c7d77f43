/*
 * Prints a widget sheet by rendering its child widgets, scaled, onto one page of a paint device.
 * contentsArea is the shared measure: it decides the orientation, the scale and the origin from
 * which label positions are counted. printOnOnePage opens a painter on a VectorSurface round the
 * device, sets the transform, hands the label texts to OwnTexts through that same transform, and
 * then renders. The PDF is finished only after the painter has ended.
 */
#include "output/printsheet.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>

#include "documents/pdffile.h"

namespace huji::output {

namespace {

// White paper round the frames, in the sheet's own pixels.
constexpr int kPaperRim = 12;

// A printer or PDF writer, seen by QWidget::render as a plain device. Rendering onto a printer
// itself, Qt first paints the widgets into a bitmap, so the page would carry no text; through this
// the widgets paint with the device's own engine, as text and lines.
class VectorSurface : public QPaintDevice {
  public:
    // Holds only a reference, so the device must outlive the surface.
    explicit VectorSurface(QPaintDevice& device) : device_(device) {}
    QPaintEngine* paintEngine() const override { return device_.paintEngine(); }

  protected:
    // Size and resolution must be the real device's, since the painter's viewport, and with it the
    // page scale, comes from these answers.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return device_.width();
            case PdmHeight:
                return device_.height();
            case PdmWidthMM:
                return device_.widthMM();
            case PdmHeightMM:
                return device_.heightMM();
            case PdmNumColors:
                return device_.colorCount();
            case PdmDepth:
                return device_.depth();
            case PdmDpiX:
                return device_.logicalDpiX();
            case PdmDpiY:
                return device_.logicalDpiY();
            case PdmPhysicalDpiX:
                return device_.physicalDpiX();
            case PdmPhysicalDpiY:
                return device_.physicalDpiY();
            case PdmDevicePixelRatio:
                return qRound(device_.devicePixelRatio());
            // Qt expects this ratio as a scaled integer: a ratio of 1.0 is answered with
            // devicePixelRatioFScale() itself.
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(device_.devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    QPaintDevice& device_;
};

}  // namespace

// Hidden children do not count. Children filling 600 by 400 from (20, 30) give 624 by 424 from (8,
// 18); a rim that would pass the sheet's edge is cut there.
QRect PrintSheet::contentsArea() const {
    return childrenRect().adjusted(-kPaperRim, -kPaperRim, kPaperRim, kPaperRim).intersected(rect());
}

// A square area counts as portrait.
QPageLayout::Orientation PrintSheet::orientation() const {
    const QRect area = contentsArea();
    return area.width() > area.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Copies the active colour of each role over the disabled one. Children that inherit the sheet's
// palette follow; a later palette change would need this call again.
void PrintSheet::keepColoursWhenDisabled() {
    QPalette colours = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colourRole = static_cast<QPalette::ColorRole>(role);
        colours.setColor(QPalette::Disabled, colourRole, colours.color(QPalette::Active, colourRole));
    }
    setPalette(colours);
}

// Positions are taken relative to the contents area because render puts that area's corner at the
// painter's origin. With the corner at (8, 18), a label at (20, 30) is mapped from (12, 12).
// isVisibleTo lets labels count even while the sheet itself is not on screen.
void PrintSheet::keepOwnTexts(OwnTexts& ownTexts, const QTransform& toDevice) const {
    const QPoint origin = contentsArea().topLeft();
    ownTexts.beginPage();
    for (const QLabel* label : findChildren<QLabel*>()) {
        if (label->isVisibleTo(this) && !label->text().isEmpty()) {
            const QRect shown(label->mapTo(this, QPoint(0, 0)) - origin, label->size());
            ownTexts.add(label->font(), toDevice.mapRect(QRectF(shown)), label->text());
        }
    }
}

bool PrintSheet::printOnOnePage(QPaintDevice& device) {
    VectorSurface surface(device);
    QPainter painter;
    if (!painter.begin(&surface)) {
        return false;
    }
    OwnTexts printed;
    // A null result means that no texts are collected for this device.
    OwnTexts* ownTexts = ownTextsFor(device, printed);
    const QRect area = contentsArea();
    const QRect page = painter.viewport();
    painter.fillRect(page, Qt::white);
    // The smaller ratio keeps both sides on the page: an area of 400 by 600 on a page of 2400 by
    // 3000 gives 6 and 5, so the scale is 5.
    const double scale =
        std::min(static_cast<double>(page.width()) / area.width(), static_cast<double>(page.height()) / area.height());
    // In that example the drawing is 2000 wide, which leaves 200 on either side. Translating
    // before scaling keeps this offset in device units.
    painter.translate(page.left() + (page.width() - area.width() * scale) / 2, page.top());
    painter.scale(scale, scale);
    // The transform is read only now, with offset and scale both in it, so the texts land where
    // render draws the labels.
    if (ownTexts != nullptr) {
        keepOwnTexts(*ownTexts, painter.transform());
    }
    // The window's own grey background stays off the paper.
    render(&painter, QPoint(), QRegion(area), QWidget::DrawChildren);
    // The painter has to end before the PDF is finished; if ending fails, finishPrintedPdf is not
    // called.
    return painter.end() && finishPrintedPdf(device, printed);
}

}  // namespace huji::output
