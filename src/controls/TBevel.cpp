#include "controls/TBevel.h"

#include <QPainter>

// A separator takes no clicks: the one right of the canvas overlaps the canvas panel's last
// column, and a press there belongs to the canvas below it.
TBevel::TBevel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int x = width() - 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 0, x, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 0, x + 1, height() - 1);
}
