/*
 * Holds at most one certificate page and paints it scaled into the widget. showPaper and clear
 * only swap the held page and request a repaint; the drawing itself happens in paintEvent.
 */
#include "certificates/paperview.h"

#include <QPainter>

namespace huji::certificates {

PaperView::PaperView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(420, 594);
}

void PaperView::showPaper(const PaperContent& content) {
    paper_.emplace(content);
    update();
}

void PaperView::clear() {
    paper_.reset();
    update();
}

void PaperView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    // The smaller ratio keeps the whole page visible: at the minimum size, 404 / 2100 (0.192) wins
    // over 578 / 2970 (0.195).
    const double scale =
        std::min((width() - 16) / CertificatePaper::kPageWidth, (height() - 16) / CertificatePaper::kPageHeight);
    painter.translate((width() - CertificatePaper::kPageWidth * scale) / 2, 8);
    painter.scale(scale, scale);
    if (paper_) {
        paper_->draw(painter, nullptr);
    } else {
        painter.fillRect(QRectF(0, 0, CertificatePaper::kPageWidth, CertificatePaper::kPageHeight), Qt::white);
    }
}

}  // namespace huji::certificates
