#include "query/screenwork.h"

#include <QLabel>
#include <QWidget>

#include "shell/fonts.h"
#include "shell/pictures.h"

namespace huji::query {

void dressVerificationHeading(QLabel* heading, QLabel* picture) {
    useSongFont(heading, 15.75);
    picture->setPixmap(pictures::keyIcon());
}

}  // namespace huji::query
