/*
 * Paints the program's pictures with QPainter into pixmaps at call time. The splash and the
 * program icon share a sky gradient and a globe, and the toolbar decoration uses the same globe,
 * so a change to either helper shows in several places. Pictures other than the splash start from
 * a transparent pixmap and leave their corners clear. As they are pixmaps, the GUI application
 * object must exist before a call.
 */
#include "shell/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "shell/fonts.h"

namespace huji::pictures {

namespace {

QPixmap blank(int width, int height) {
    QPixmap pixmap(width, height);
    // A new pixmap has undefined content, so it must be filled before anything is painted on it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawGlobe(QPainter& p, const QRectF& r) {
    // The light centre sits a sixth of the size up and to the left, which makes the disc look
    // round. On a 160 pixel globe the gradient's radius is 100.
    QRadialGradient sea(r.center() - QPointF(r.width() / 6, r.height() / 6), r.width() / 1.6);
    sea.setColorAt(0, QColor(120, 190, 255));
    sea.setColorAt(1, QColor(10, 60, 150));
    p.setBrush(sea);
    p.setPen(QPen(QColor(10, 40, 100), 1.5));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 240, 255, 170), 1));
    for (int i = 1; i < 4; ++i) {
        // Meridians are ellipses of a quarter, half and three quarters of the width: 40, 80 and
        // 120 on a 160 pixel globe.
        const double w = r.width() * i / 4.0;
        p.drawEllipse(QRectF(r.center().x() - w / 2, r.top(), w, r.height()));
        const double y = r.top() + r.height() * i / 4.0;
        // Half the chord of the circle at this height, by Pythagoras: on a 160 pixel globe the
        // upper line is 40 above the centre, giving the root of 6400 - 1600, about 69. The max
        // keeps rounding from putting a negative value under the root. It uses the height alone,
        // so the rectangle should be square.
        const double half = std::sqrt(std::max(0.0, std::pow(r.height() / 2, 2) - std::pow(y - r.center().y(), 2)));
        p.drawLine(QPointF(r.center().x() - half, y), QPointF(r.center().x() + half, y));
    }
    QPainterPath land;
    // Points are fractions of the rectangle, so the land scales with the globe; the second curve
    // ends where the first began and closes the shape.
    land.moveTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.25);
    land.cubicTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.15, r.left() + r.width() * 0.70,
                 r.top() + r.height() * 0.40, r.left() + r.width() * 0.55, r.top() + r.height() * 0.55);
    land.cubicTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.70, r.left() + r.width() * 0.25,
                 r.top() + r.height() * 0.55, r.left() + r.width() * 0.30, r.top() + r.height() * 0.25);
    p.setBrush(QColor(60, 170, 70, 220));
    p.setPen(Qt::NoPen);
    p.drawPath(land);
}

QLinearGradient splashSky(double height) {
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(255, 244, 214));
    sky.setColorAt(1, QColor(255, 200, 140));
    return sky;
}

}  // namespace

QPixmap splash() {
    QPixmap pixmap(400, 267);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The sky covers the whole pixmap, so it needs no transparent fill first.
    p.fillRect(pixmap.rect(), splashSky(267));
    drawGlobe(p, QRectF(24, 53, 160, 160));
    QFont title = songFont(26, true);
    // Sized in pixels after all: the picture is 400 by 267 pixels whatever the screen's resolution.
    title.setPixelSize(34);
    p.setFont(title);
    p.setPen(QColor(140, 30, 20));
    p.drawText(QRectF(190, 90, 200, 60), Qt::AlignCenter, QStringLiteral("户籍管理系统"));
    p.setPen(QPen(QColor(140, 30, 20), 2));
    p.drawLine(QPointF(200, 152), QPointF(380, 152));
    p.setPen(QColor(90, 60, 40));
    p.setBrush(Qt::NoBrush);
    // The outline of a rectangle runs along its right and bottom edges, so one pixel is taken off
    // each to keep it inside the picture. The plain colour set above also brings the pen back to
    // width 1.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap userIcon() {
    QPixmap pixmap = blank(24, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(7, 2, 10, 10));
    p.drawRoundedRect(QRectF(3, 13, 18, 10), 5, 5);
    return pixmap;
}

QPixmap keyIcon() {
    QPixmap pixmap = blank(24, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 100, 0), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 7, 10, 10));
    // The shaft starts at the ring's rightmost point, (12, 12), and the tooth hangs from it at 19.
    p.drawLine(QPointF(12, 12), QPointF(22, 12));
    p.drawLine(QPointF(19, 12), QPointF(19, 17));
    return pixmap;
}

QPixmap warning() {
    QPixmap pixmap = blank(40, 40);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(20, 3);
    triangle.lineTo(38, 36);
    triangle.lineTo(2, 36);
    triangle.closeSubpath();
    p.setBrush(QColor(250, 200, 30));
    p.setPen(QPen(QColor(120, 80, 0), 2));
    p.drawPath(triangle);
    QFont mark;
    mark.setPixelSize(22);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(Qt::black);
    // The text box is centred at 23, below the picture's middle of 20, because the triangle is
    // wider towards its base.
    p.drawText(QRectF(2, 9, 36, 28), Qt::AlignCenter, QStringLiteral("!"));
    return pixmap;
}

QIcon toolbarIcon(int button) {
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline shared by the buttons; a case that needs a thicker line sets its own pen.
    p.setPen(QPen(QColor(60, 40, 20), 1.5));
    switch (button) {
        case 1: {  // a house
            QPainterPath roof;
            roof.moveTo(3, 15);
            roof.lineTo(16, 3);
            roof.lineTo(29, 15);
            roof.closeSubpath();
            p.setBrush(QColor(200, 50, 40));
            p.drawPath(roof);
            p.setBrush(QColor(250, 230, 180));
            p.drawRect(QRectF(7, 15, 18, 14));
            p.setBrush(QColor(120, 70, 30));
            p.drawRect(QRectF(14, 20, 5, 9));
            break;
        }
        case 2:  // a person
            p.setBrush(QColor(40, 110, 200));
            p.drawEllipse(QRectF(11, 3, 10, 10));
            p.drawRoundedRect(QRectF(6, 15, 20, 14), 6, 6);
            break;
        case 3:  // a magnifying glass
            p.setBrush(QColor(200, 230, 255));
            p.setPen(QPen(QColor(40, 40, 40), 3));
            p.drawEllipse(QRectF(4, 4, 17, 17));
            p.drawLine(QPointF(18, 18), QPointF(28, 28));
            break;
        case 4:  // a disk
            p.setBrush(QColor(60, 80, 140));
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
            p.setBrush(QColor(230, 230, 230));
            p.drawRect(QRectF(9, 4, 14, 9));
            p.drawRect(QRectF(8, 18, 16, 10));
            break;
        // Any number other than 1 to 4 ends here.
        default:  // a door with an arrow
            p.setBrush(QColor(170, 110, 60));
            p.drawRect(QRectF(5, 3, 14, 26));
            p.setPen(QPen(QColor(200, 30, 30), 3));
            // The shaft and both barbs meet at (29, 16), the arrow's tip.
            p.drawLine(QPointF(14, 16), QPointF(29, 16));
            p.drawLine(QPointF(24, 11), QPointF(29, 16));
            p.drawLine(QPointF(24, 21), QPointF(29, 16));
            break;
    }
    return QIcon(pixmap);
}

QPixmap toolbarDecoration() {
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin of 2 leaves room for the outline, half of which lies outside the rectangle.
    drawGlobe(p, QRectF(2, 2, 28, 28));
    return pixmap;
}

QPixmap programIcon(int size) {
    QPixmap pixmap = blank(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the pen falls outside the tile, so the tile is inset by that half. At size 64 the pen
    // is 4 wide and the tile runs from 2 to 62, which puts the outline exactly at the edges.
    const double edge = size / 16.0;
    const QRectF tile(edge / 2, edge / 2, size - edge, size - edge);
    p.setBrush(splashSky(size));
    p.setPen(QPen(QColor(140, 30, 20), edge));
    p.drawRoundedRect(tile, size / 6.0, size / 6.0);
    const double margin = size * 0.16;
    drawGlobe(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    return pixmap;
}

}  // namespace huji::pictures
