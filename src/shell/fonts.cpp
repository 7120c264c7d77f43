#include "shell/fonts.h"

#include <QStringList>
#include <QWidget>

namespace huji {

void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                                        QStringLiteral("AR PL UMing CN")});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {QStringLiteral("Noto Serif CJK SC")});
}

QFont songFont(qreal pointSize, bool bold) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void useSongFont(QWidget* widget, qreal pointSize) {
    widget->setFont(songFont(pointSize));
}

}  // namespace huji
