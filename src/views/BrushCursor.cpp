#include "views/BrushCursor.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>

QCursor BrushCursor(double diameter) {
    if (!(diameter >= SmallestBrushOutline))
        return QCursor(Qt::CrossCursor);
    // Two pixels of room around the circle for the white edge; an odd size has a centre pixel.
    const int size = int(std::ceil(diameter)) / 2 * 2 + 5;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    const double radius = diameter / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(centre, radius, radius);
    painter.end();
    return QCursor(picture, size / 2, size / 2);
}
