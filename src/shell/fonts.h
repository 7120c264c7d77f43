#pragma once

#include <QFont>

class QWidget;

namespace huji {

// Screens ask for 宋体 by name; on machines without it a Song face of the Noto CJK family stands in.
void installFontSubstitutes();

// The Song face of the headings, questions, reports and the splash picture.
QFont songFont(qreal pointSize, bool bold = false);
void useSongFont(QWidget* widget, qreal pointSize);

}  // namespace huji
