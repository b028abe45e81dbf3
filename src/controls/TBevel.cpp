#include "controls/TBevel.h"

#include <QPainter>

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int x = width() - 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 0, x, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 0, x + 1, height() - 1);
}
