#pragma once

#include <QtGlobal>

class QWidget;

namespace huji::moveout {

// The Song face of the headings and questions, at the given size.
void useSongFont(QWidget* widget, qreal pointSize);

}  // namespace huji::moveout
