#include "shell/fonts.h"

#include <QFont>
#include <QStringList>

namespace huji {

void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                                        QStringLiteral("AR PL UMing CN")});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {QStringLiteral("Noto Serif CJK SC")});
}

}  // namespace huji
