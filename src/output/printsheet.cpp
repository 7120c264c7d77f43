#include "output/printsheet.h"

#include <QPainter>
#include <QPalette>

namespace huji::output {

QPixmap PrintSheet::image() {
    return grab();
}

void PrintSheet::keepColoursWhenDisabled() {
    QPalette colours = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colourRole = static_cast<QPalette::ColorRole>(role);
        colours.setColor(QPalette::Disabled, colourRole, colours.color(QPalette::Active, colourRole));
    }
    setPalette(colours);
}

bool printImageOnOnePage(const QPixmap& image, QPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const QRect page = painter.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, image);
    return painter.end();
}

}  // namespace huji::output
