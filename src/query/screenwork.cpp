#include "query/screenwork.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

#include "shell/pictures.h"

namespace huji::query {

void dressVerificationHeading(QLabel* heading, QLabel* picture) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(15.75);
    heading->setFont(font);
    picture->setPixmap(pictures::keyIcon());
}

}  // namespace huji::query
