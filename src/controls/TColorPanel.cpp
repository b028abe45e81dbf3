/*
 * Setting the colour schedules a repaint that fills the frame's inside; a left-button release
 * becomes OnClick.
 */
#include "controls/TColorPanel.h"

#include <QMouseEvent>
#include <QPainter>

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void TColorPanel::SetColor(TColor color) {
    FColor = color;
    update();
}

void TColorPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(contentsRect(),
                     QColor(GetRValue(FColor), GetGValue(FColor), GetBValue(FColor)));
    // The base class paints the frame with its own painter, and a widget takes only one at a time.
    painter.end();
    QFrame::paintEvent(event);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the panel before releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick(this);
}
