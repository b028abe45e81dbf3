#include "views/ImageLayerList.h"

#include "pictures/PictureFile.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TImageLayerList::TImageLayerList(QWidget* owner) : QWidget(owner) {
    // The control has no size until its parent lays it out; the layers follow then.
    resize(0, 0);
    // The control paints every pixel itself from its off-screen picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FStack.OnShow = [this](const TRect& area) { Show(area); };
}

TImageLayerList::~TImageLayerList() {
    FStack.OnShow = nullptr;
}

void TImageLayerList::ResizeLayers() {
    FStack.Resize(width(), height());
}

void TImageLayerList::Show(const TRect& area) {
    if (isVisible())
        QWidget::repaint(area.Left, area.Top, int(area.Width()), int(area.Height()));
}

void TImageLayerList::SaveToFile(const QString& fileName) {
    FStack.SaveToFile(NativeFileName(fileName));
}

bool TImageLayerList::LoadFromFile(const QString& fileName) {
    return FStack.LoadFromFile(NativeFileName(fileName));
}

// The screen export writes BMP (and the other formats) by the name's extension.
void TImageLayerList::SaveImageToFile(const QString& fileName) const {
    WritePicture(*FStack.FlatPicture(), fileName);
}

// Shows the composed picture; only the part Qt asks for is copied.
// Where the picture does not reach (a resize that could not get its memory) the panel's
// black shows, never what the screen held before.
void TImageLayerList::paintEvent(QPaintEvent* event) {
    TBitmap& picture = FStack.Picture();
    QPainter painter(this);
    const QRect shown = event->rect() & QRect(0, 0, picture.Width(), picture.Height());
    if (shown != event->rect())
        painter.fillRect(event->rect(), Qt::black);
    if (shown.isEmpty())
        return;
    const QImage image(picture.ScanLine(0), picture.Width(), picture.Height(),
                       qsizetype(picture.Stride()), QImage::Format_RGB32);
    painter.drawImage(shown, image, shown);
}

// Qt repaints a resized widget by itself, so the stack only composes what became visible.
void TImageLayerList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeLayers();
}

void TImageLayerList::mousePressEvent(QMouseEvent* event) {
    FPressed = event->buttons();
    if (OnMouseDown)
        OnMouseDown(this, ToMouseButton(event->button()), event->modifiers(),
                    event->position().toPoint().x(), event->position().toPoint().y());
}

void TImageLayerList::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TImageLayerList::mouseReleaseEvent(QMouseEvent* event) {
    FPressed = event->buttons();
    if (OnMouseUp)
        OnMouseUp(this, ToMouseButton(event->button()), event->modifiers(),
                  event->position().toPoint().x(), event->position().toPoint().y());
}

// Losing the active window (another window popping up, the focus taken away) takes the
// mouse grab with it; every child of the window is told so.
bool TImageLayerList::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate)
        CancelMouseMode();
    return handled;
}

void TImageLayerList::CancelMouseMode() {
    if (FPressed == Qt::NoButton)
        return;
    FPressed = Qt::NoButton;
    if (OnMouseUp)
        OnMouseUp(this, mbLeft, Qt::NoModifier, -1, -1);
}
