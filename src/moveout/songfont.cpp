/*
 * Replaces a widget's font with a newly built one, so nothing set on its earlier font carries
 * over.
 */
#include "moveout/songfont.h"

#include <QFont>
#include <QWidget>

namespace huji::moveout {

void useSongFont(QWidget* widget, qreal pointSize) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(pointSize);
    widget->setFont(font);
}

}  // namespace huji::moveout
