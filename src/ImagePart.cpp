#include "ImagePart.h"

#include "platform/Region.h"

#include <QEvent>
#include <QMouseEvent>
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
    FPicture = QImage();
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
    FPicture = QImage();
    update();
}

void TImagePart::PasteTo(TCanvas& dest, TRect rect) {
    const TBrushStyle saved = dest.Brush.Style();
    dest.Brush.SetStyle(bsClear);
    dest.BrushCopy(rect, *FBitmap, {0, 0, width(), height()}, clKeyColor);
    dest.Brush.SetStyle(saved);
}

// ---- Painting -------------------------------------------------------------------------

const QImage& TImagePart::Picture() {
    if (!FPicture.isNull())
        return FPicture;
    const int w = width();
    const int h = height();
    // Composed with our own surface, so the screen shows exactly its pixel rules.
    TBitmap surface;
    surface.SetPixelFormat(pf32bit);
    TCanvas& canvas = surface.Canvas();
    canvas.Brush.SetColor(clKeyColor);
    surface.SetWidth(w);
    surface.SetHeight(h);
    canvas.FillRect(surface.BoundsRect());
    canvas.Draw(0, 0, *FBitmap);
    canvas.Pen.Color = clWhite;
    canvas.Pen.Style = psDot;
    canvas.Pen.Width = 1;
    canvas.Brush.SetStyle(bsClear);
    if (FPoints.empty())
        canvas.Rectangle(0, 0, w, h);
    else
        canvas.Polyline(FPoints);

    // pf32bit rows are B, G, R, 0xFF: the bytes of an opaque premultiplied ARGB32 pixel.
    // clKeyColor pixels become 0, fully transparent.
    FPicture = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* from = surface.ScanLine(y);
        auto* to = reinterpret_cast<std::uint32_t*>(FPicture.scanLine(y));
        for (int x = 0; x < w; ++x, from += 4) {
            const bool key = from[0] == GetBValue(clKeyColor) && from[1] == GetGValue(clKeyColor) &&
                             from[2] == GetRValue(clKeyColor);
            to[x] = key ? 0u
                        : 0xFF000000u | (std::uint32_t(from[2]) << 16) |
                              (std::uint32_t(from[1]) << 8) | from[0];
        }
    }
    return FPicture;
}

void TImagePart::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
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
