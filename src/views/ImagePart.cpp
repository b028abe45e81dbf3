#include "views/ImagePart.h"

#include "platform/Errors.h"
#include "platform/Region.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <climits>

// The piece is a plain child widget: Qt gives it no native window unless asked
// (WA_NativeWindow), paints it after its parent, over the parent's composite, and routes
// the parent's mouse input inside its rectangle to it. The press's implicit mouse grab
// keeps the drag's moves and release coming to the piece wherever the pointer goes.
//
// How the piece draws:
// - Slanted outline edges: a pixel belongs to the shape when its centre (x + 0.5, y + 0.5)
//   is inside by the even-odd rule (TPolygonRegion); a centre exactly on a slanted edge
//   counts as right of it. With integer vertices this gives the axis-parallel rule (left
//   and top edges in, right and bottom edges out), so the extra last column and row of the
//   bounding box are never in the shape.
// - Dot pattern: TCanvas's psDot pen, one pixel on, one off. The rectangular outline is
//   dotted by the parity of x + y (pixel (0, 0) on), which alternates all the way round
//   the border; the free-form outline starts with a dot at its first point and continues
//   the alternation from each segment into the next.
// - Pixels of the bounding box outside the source canvas (a free-form outline reaching
//   beyond the layer) are lifted as clKeyColor: nothing is taken from outside the canvas.

TImagePart::TImagePart(QWidget* owner) : QWidget(owner), FBitmap(std::make_unique<TBitmap>()) {
    // A new control has no size yet (Qt would give a child 100 x 30).
    resize(0, 0);
    setCursor(Qt::PointingHandCursor);
    FBitmap->SetPixelFormat(pf24bit);
    // Every pixel a resize adds to the piece's bitmap is see-through.
    FBitmap->Canvas().Brush.SetColor(clKeyColor);
    FBitmap->SetWidth(width());
    FBitmap->SetHeight(height());
    FBitmap->Transparent = true;
    FBitmap->TransparentColor = clKeyColor;
}

TImagePart::~TImagePart() {
    FBitmap.reset();
    FPoints.clear();
}

// ---- Grabbing and pasting ---------------------------------------------------------------

void TImagePart::CopyFrom(TCanvas& source, const TRect& rect) {
    const int w = int(rect.Right - std::int64_t(rect.Left));
    const int h = int(rect.Bottom - std::int64_t(rect.Top));
    FBitmap->SetWidth(w);
    FBitmap->SetHeight(h);
    // Pixels the source does not cover (outside its canvas) stay clKeyColor.
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Brush.SetColor(clKeyColor);
    canvas.Brush.SetStyle(bsSolid);
    canvas.FillRect(FBitmap->BoundsRect());
    canvas.CopyRect({0, 0, w, h}, source, rect);
    resize(w, h);
    update();
}

void TImagePart::GrabRect(TCanvas& source, TRect rect, bool cut) {
    CopyFrom(source, rect);
    FPoints.clear();
    if (cut) {
        source.Pen.Color = clKeyColor;
        source.Pen.Style = psSolid;
        // One pixel wide, so that the border lies on the rectangle's own edge pixels.
        source.Pen.Width = 1;
        source.Brush.SetColor(clKeyColor);
        source.Brush.SetStyle(bsSolid);
        source.Rectangle(rect);
    }
}

void TImagePart::GrabPolygon(TCanvas& source, std::vector<TPoint> points, bool cut) {
    TRect box{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    for (const TPoint& p : points) {
        if (p.X < box.Left)
            box.Left = p.X;
        if (p.X > box.Right)
            box.Right = p.X;
        if (p.Y < box.Top)
            box.Top = p.Y;
        if (p.Y > box.Bottom)
            box.Bottom = p.Y;
    }
    box.Right += 1;
    box.Bottom += 1;
    CopyFrom(source, box);
    for (TPoint& p : points) {
        p.X -= box.Left;
        p.Y -= box.Top;
    }
    MaskPolygon(*FBitmap, points, cut ? &source : nullptr, {box.Left, box.Top});
    FPoints = std::move(points);
    update();
}

void TImagePart::PasteTo(TCanvas& dest, TRect rect) {
    PasteTo(dest, rect, rect);
}

void TImagePart::PasteTo(TCanvas& dest, TRect rect, const TRect& within) {
    const TRect part = IntersectRect(rect, within);
    const TRect from{part.Left - rect.Left, part.Top - rect.Top, part.Right - rect.Left,
                     part.Bottom - rect.Top};
    const TBrushStyle saved = dest.Brush.Style();
    dest.Brush.SetStyle(bsClear);
    dest.BrushCopy(part, *FBitmap, part.IsEmpty() ? TRect{} : from, clKeyColor);
    dest.Brush.SetStyle(saved);
}

// ---- Painting -------------------------------------------------------------------------

// The part of the piece in area as the screen shows it: pixels and outline, composed with
// our own surface so the screen shows exactly its pixel rules, clKeyColor fully transparent.
// Only that part is converted and nothing is kept, so a large piece costs no copies of its
// own size. A null picture when the memory for it cannot be had.
QImage TImagePart::Picture(const QRect& area) const {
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
    canvas.Draw(dx, dy, *FBitmap);
    canvas.Pen.Color = clWhite;
    canvas.Pen.Style = psDot;
    canvas.Pen.Width = 1;
    canvas.Brush.SetStyle(bsClear);
    if (FPoints.empty()) {
        canvas.Rectangle(dx, dy, dx + width(), dy + height());
    } else {
        std::vector<TPoint> outline = FPoints;
        for (TPoint& point : outline)
            point = {point.X + dx, point.Y + dy};
        canvas.Polyline(outline);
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
    const QImage picture = Picture(area);
    // Without the memory for it this paint is skipped; the next one tries again.
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(area.topLeft(), picture);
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
        const QPoint at = event->position().toPoint();
        const int dx = at.x() - FDragOrigin.X;
        const int dy = at.y() - FDragOrigin.Y;
        move(x() + dx, y() + dy);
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
