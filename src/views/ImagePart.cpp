#include "views/ImagePart.h"

#include "platform/Errors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// The piece is a plain child widget: Qt gives it no native window unless asked
// (WA_NativeWindow), paints it after its parent, over the parent's composite, and routes
// the parent's mouse input inside its rectangle to it. The press's implicit mouse grab
// keeps the drag's moves and release coming to the piece wherever the pointer goes.
//
// The outline's dot pattern: TCanvas's psDot pen, one pixel on, one off. The rectangular
// outline is dotted by the parity of x + y (pixel (0, 0) on), which alternates all the way
// round the border; the free-form outline starts with a dot at its first point and continues
// the alternation from each segment into the next.

TImagePart::TImagePart(TFloatingPiece& piece, QWidget* owner) : QWidget(owner), FPiece(&piece) {
    // A new control has no size yet (Qt would give a child 100 x 30).
    resize(0, 0);
    setCursor(Qt::PointingHandCursor);
    FitPiece();
}

TImagePart::~TImagePart() = default;

// ---- Place and size -------------------------------------------------------------------

// The control covers every screen pixel of the piece's zoomed pixels at the piece's place.
void TImagePart::FitPiece() {
    const TPoint place = FPiece->Position();
    const auto at = [this](int coordinate) { return int(std::floor(coordinate * FZoom)); };
    const auto end = [this](int coordinate) { return int(std::ceil(coordinate * FZoom)); };
    setGeometry(FCanvasOrigin.X + at(place.X), FCanvasOrigin.Y + at(place.Y),
                end(place.X + FPiece->Width()) - at(place.X),
                end(place.Y + FPiece->Height()) - at(place.Y));
    update();
}

void TImagePart::ShowPiece(TFloatingPiece& piece) {
    FPiece = &piece;
    FitPiece();
}

void TImagePart::SetView(TPoint origin, double zoom) {
    FCanvasOrigin = origin;
    FZoom = zoom;
    FitPiece();
}

void TImagePart::MoveToPlace(TPoint place) {
    FPiece->MoveTo(place);
    move(FCanvasOrigin.X + int(std::floor(place.X * FZoom)),
         FCanvasOrigin.Y + int(std::floor(place.Y * FZoom)));
}

// ---- Painting -------------------------------------------------------------------------

// The part of the piece in area as the screen shows it: pixels and outline, composed with
// our own surface so the screen shows exactly its pixel rules, clKeyColor fully transparent.
// Only that part is converted and nothing is kept, so a large piece costs no copies of its
// own size. A null picture when the memory for it cannot be had.
QImage TImagePart::Picture(const QRect& area, bool outline) const {
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    TBitmap surface;
    try {
        surface.SetPixelFormat(pf32bit);
        surface.Canvas().Brush.SetColor(clKeyColor);
        surface.SetSize(area.width(), area.height());
    } catch (const EOutOfMemory&) {
        return {};
    }
    // The piece's own coordinates moved so that area's corner is the surface's origin; the
    // outline's dots are counted from the figure, so they do not move with the cut.
    const int dx = -area.x();
    const int dy = -area.y();
    TCanvas& canvas = surface.Canvas();
    canvas.FillRect(surface.BoundsRect());
    canvas.Draw(dx, dy, FPiece->Bitmap());
    canvas.Pen.Color = clWhite;
    canvas.Pen.Style = psDot;
    canvas.Pen.Width = 1;
    canvas.Brush.SetStyle(bsClear);
    if (outline && Points().empty()) {
        canvas.Rectangle(dx, dy, dx + FPiece->Width(), dy + FPiece->Height());
    } else if (outline) {
        std::vector<TPoint> points = Points();
        for (TPoint& point : points)
            point = {point.X + dx, point.Y + dy};
        canvas.Polyline(points);
    }

    // pf32bit rows are B, G, R, 0xFF: the bytes of an opaque premultiplied ARGB32 pixel.
    // clKeyColor pixels become 0, fully transparent.
    for (int y = 0; y < area.height(); ++y) {
        const std::uint8_t* from = surface.ScanLine(y);
        auto* to = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < area.width(); ++x, from += 4) {
            const bool key = from[0] == GetBValue(clKeyColor) && from[1] == GetGValue(clKeyColor) &&
                             from[2] == GetRValue(clKeyColor);
            to[x] = key ? 0u
                        : 0xFF000000u | (std::uint32_t(from[2]) << 16) |
                              (std::uint32_t(from[1]) << 8) | from[0];
        }
    }
    return picture;
}

void TImagePart::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect() & rect();
    if (area.isEmpty())
        return;
    if (FZoom != 1) {
        QPainter painter(this);
        PaintZoomed(painter, area);
        return;
    }
    const QImage picture = Picture(area);
    // Without the memory for it this paint is skipped; the next one tries again.
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(area.topLeft(), picture);
}

// The piece pixels behind the area, each a square of the zoom's size; the outline is drawn
// over them on the screen's own pixels, dotted one on, one off.
void TImagePart::PaintZoomed(QPainter& painter, const QRect& area) const {
    const int left = std::max(0, int(std::floor(area.left() / FZoom)));
    const int top = std::max(0, int(std::floor(area.top() / FZoom)));
    const int right = std::min(FPiece->Width(), int(std::floor(area.right() / FZoom)) + 1);
    const int bottom = std::min(FPiece->Height(), int(std::floor(area.bottom() / FZoom)) + 1);
    if (right <= left || bottom <= top)
        return;
    const QRect source(left, top, right - left, bottom - top);
    const QImage picture = Picture(source, false);
    if (picture.isNull())
        return;
    painter.setClipRect(area);
    const auto at = [this](int coordinate) { return int(std::floor(coordinate * FZoom)); };
    painter.drawImage(QRect(QPoint(at(left), at(top)), QPoint(at(right) - 1, at(bottom) - 1)),
                      picture);
    QPen pen(Qt::white);
    pen.setCosmetic(true);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (Points().empty()) {
        painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    } else {
        QPolygon outline;
        for (const TPoint& point : Points())
            outline << QPoint(at(point.X), at(point.Y));
        painter.drawPolyline(outline);
    }
}

// ---- Dragging -------------------------------------------------------------------------
//
// Every mouse event that reaches the piece ends there, as input on any control should: the
// base handling runs, and the event is accepted so that Qt does not pass it on
// to the canvas below. Accepting the release matters beyond that: an ignored event is
// offered to the parent, and Qt would then read the piece after OnDrop, which may have
// freed it.

void TImagePart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FDragging = true;
        const QPoint at = event->position().toPoint();
        FDragOrigin = {at.x(), at.y()};
    }
    QWidget::mousePressEvent(event);
    event->accept();
}

void TImagePart::mouseMoveEvent(QMouseEvent* event) {
    if (FDragging) {
        // The piece moves by whole picture pixels; what is left of the way stays between the
        // pointer and the point it pressed, so slow drags add up.
        const QPoint at = event->position().toPoint();
        const int dx = int((at.x() - FDragOrigin.X) / FZoom);
        const int dy = int((at.y() - FDragOrigin.Y) / FZoom);
        if (dx != 0 || dy != 0) {
            const TPoint place = FPiece->Position();
            MoveToPlace({place.X + dx, place.Y + dy});
        }
    }
    QWidget::mouseMoveEvent(event);
    event->accept();
}

void TImagePart::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    event->accept();
    if (event->button() == Qt::LeftButton && FDragging)
        EndDrag(); // the last step: the piece may be gone now
}

// Qt sends ActivationChange to top-level windows only; WindowDeactivate is passed on to
// every visible child, so that is the one a child can see.
bool TImagePart::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate && FDragging)
        EndDrag(); // the last step: the piece may be gone now
    return handled;
}

void TImagePart::EndDrag() {
    FDragging = false;
    // The handler is called through a copy: it may free the piece, and with it OnDrop.
    const TNotifyEvent drop = OnDrop;
    if (drop)
        drop(this);
}
