#include "views/ImageLayerList.h"

#include "views/ReducedPicture.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One notch of a wheel in Qt's eighths of a degree.
constexpr int WheelNotch = 120;
// How far a notch of the wheel scrolls, and a drag held at the view's edge per tick.
constexpr int WheelStep = 64;
constexpr int EdgeStep = 16;
constexpr int EdgeTickMs = 30;

QColor ToQColor(TColor color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

TImageLayerList::TImageLayerList(TDocument& document, QWidget* owner)
    : QWidget(owner), FDocument(document), FStack(document.Stack()) {
    // The control has no size until its parent lays it out; the layers follow then.
    resize(0, 0);
    // The control paints every pixel itself from its off-screen picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FHorizontal = new QScrollBar(Qt::Horizontal, this);
    FVertical = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {FHorizontal, FVertical}) {
        bar->hide();
        bar->setSingleStep(EdgeStep);
        // The bars are set one after the other while the view is brought up to date; only a
        // user's move of one counts.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!FUpdating)
                SetScroll({FHorizontal->value(), FVertical->value()});
        });
    }
    FEdgeTimer = new QTimer(this);
    FEdgeTimer->setInterval(EdgeTickMs);
    connect(FEdgeTimer, &QTimer::timeout, this, [this] { ScrollAtEdge(); });
    FAntsTimer = new QTimer(this);
    FAntsTimer->setInterval(AntsTickMs);
    connect(FAntsTimer, &QTimer::timeout, this, [this] {
        FAntsPhase = (FAntsPhase + 1) % 8;
        update(AntsRect());
    });
    FDocument.AddListener(*this);
}

TImageLayerList::~TImageLayerList() {
    FDocument.RemoveListener(*this);
}

void TImageLayerList::ResizeLayers() {
    FStack.Frame().Resize(width(), height());
    UpdateView();
}

// Only the part of the picture the view shows is repainted; a change of the picture's size
// moves the view first.
void TImageLayerList::PictureChanged(const TRect& area) {
    if (FGeometry.Picture() != QSize(FStack.PictureWidth(), FStack.PictureHeight()))
        UpdateView();
    if (isVisible())
        QWidget::repaint(FGeometry.ToView(area) & ViewRect());
}

QRect TImageLayerList::ViewRect() const {
    return {0, 0, FGeometry.View().width(), FGeometry.View().height()};
}

QPoint TImageLayerList::ToScreen(TPoint point) const {
    const QPoint origin = FGeometry.Origin();
    return {origin.x() + int(std::floor(point.X * Zoom())),
            origin.y() + int(std::floor(point.Y * Zoom()))};
}

TPoint TImageLayerList::PastePlace() const {
    const TPoint corner = FGeometry.ToPicture({0, 0});
    return {std::max(0, corner.X), std::max(0, corner.Y)};
}

// The scroll bars take room from the view only where the picture does not fit; showing one
// may make the other necessary.
void TImageLayerList::UpdateView() {
    if (FUpdating)
        return;
    FUpdating = true;
    FGeometry.SetPicture({FStack.PictureWidth(), FStack.PictureHeight()});
    // The design's view of a picture that follows the window keeps to the top-left corner.
    FGeometry.SetCentred(FStack.Frame().FixedSize() || Zoom() != 1);
    const QSize whole = size();
    const QSize screen = FGeometry.ScreenSize();
    const int barWidth = FVertical->sizeHint().width();
    const int barHeight = FHorizontal->sizeHint().height();
    bool horizontal = screen.width() > whole.width();
    bool vertical = screen.height() > whole.height();
    vertical = vertical || (horizontal && screen.height() > whole.height() - barHeight);
    horizontal = horizontal || (vertical && screen.width() > whole.width() - barWidth);
    const QSize view(whole.width() - (vertical ? barWidth : 0),
                     whole.height() - (horizontal ? barHeight : 0));
    FGeometry.SetView(view);
    const QSize range = FGeometry.ScrollRange();
    FHorizontal->setGeometry(0, view.height(), view.width(), barHeight);
    FVertical->setGeometry(view.width(), 0, barWidth, view.height());
    FHorizontal->setRange(0, range.width());
    FVertical->setRange(0, range.height());
    FHorizontal->setPageStep(std::max(1, view.width()));
    FVertical->setPageStep(std::max(1, view.height()));
    FHorizontal->setValue(FGeometry.Scroll().x());
    FVertical->setValue(FGeometry.Scroll().y());
    FHorizontal->setVisible(horizontal);
    FVertical->setVisible(vertical);
    // Above the floating piece, which is a child of the view too.
    FHorizontal->raise();
    FVertical->raise();
    // Below 100 % the view draws the checkerboard at the screen's scale itself.
    FStack.Composite().SetCheckerBackdrop(Zoom() >= 1);
    FStack.Composite().SetShownRect(FGeometry.Shown());
    FUpdating = false;
    const TShownView shown{FGeometry.Origin(), FGeometry.Zoom(), view};
    if (shown != FShownView) {
        FShownView = shown;
        update();
        if (OnViewChange)
            OnViewChange();
    }
}

void TImageLayerList::SetZoom(double zoom, QPoint anchor) {
    if (zoom == Zoom())
        return;
    FGeometry.ZoomAt(zoom, anchor);
    UpdateView();
}

void TImageLayerList::SetZoom(double zoom) {
    const QRect view = ViewRect();
    SetZoom(zoom, view.center());
}

void TImageLayerList::ZoomToFit() {
    // The bars go when the picture fits, so the whole control is the room to fit in.
    SetZoom(TViewGeometry::FitZoom(FGeometry.Picture(), size()));
}

void TImageLayerList::SetScroll(QPoint scroll) {
    if (scroll == FGeometry.Scroll())
        return;
    FGeometry.SetScroll(scroll);
    UpdateView();
}

void TImageLayerList::SetGridVisible(bool visible) {
    if (visible == FGrid)
        return;
    FGrid = visible;
    update();
}

// Shows the composed picture; only the part Qt asks for is copied, each picture pixel an
// exact square of screen pixels above 100 % (no smoothing). Below 100 % the picture is
// composed over clKeyColor and each screen pixel stands for the picture pixels it covers
// (ReducedPicture.h), over a checkerboard at the screen's scale. Around the picture the view is
// grey, except that the design's one-to-one view of a picture that follows the window shows black
// where the picture could not grow.
void TImageLayerList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect() & ViewRect();
    PaintPicture(painter, area);
    PaintAnts(painter, area);
}

bool TImageLayerList::AntsMarching() const {
    return FAntsTimer->isActive();
}

void TImageLayerList::SelectionChanged() {
    const QRect before = AntsRect();
    const TSelectionMask* mask = FDocument.Mask();
    if (mask != FOutlineMask) {
        FOutlineMask = mask;
        FOutline = mask ? MaskOutline(*mask) : std::vector<TOutlineEdge>{};
    }
    if (mask && !FAntsTimer->isActive())
        FAntsTimer->start();
    else if (!mask)
        FAntsTimer->stop();
    update(before | AntsRect());
}

QRect TImageLayerList::AntsRect() const {
    if (FOutlineMask == nullptr)
        return {};
    const TPoint offset = FDocument.MaskOffset();
    TRect box = FOutlineMask->Bounds();
    box = {box.Left + offset.X, box.Top + offset.Y, box.Right + offset.X, box.Bottom + offset.Y};
    return FGeometry.ToView(box).adjusted(-1, -1, 1, 1);
}

// Each edge is drawn on the selected pixels' side, white under black dashes whose phase is
// counted from the picture's corner, so that the dashes run on across the edges' joints.
void TImageLayerList::PaintAnts(QPainter& painter, const QRect& area) {
    if (FOutlineMask == nullptr || FOutline.empty())
        return;
    const TPoint offset = FDocument.MaskOffset();
    painter.setClipRect(area);
    QPen white(Qt::white);
    white.setWidth(1);
    QPen black(Qt::black);
    black.setWidth(1);
    black.setDashPattern({4, 4});
    for (const TOutlineEdge& edge : FOutline) {
        QPoint from;
        QPoint to;
        if (edge.Horizontal) {
            from = ToScreen({edge.From + offset.X, edge.At + offset.Y});
            to = ToScreen({edge.To + offset.X, edge.At + offset.Y});
            to.rx() -= 1;
            if (!edge.InsideAfter) {
                from.ry() -= 1;
                to.ry() -= 1;
            }
        } else {
            from = ToScreen({edge.At + offset.X, edge.From + offset.Y});
            to = ToScreen({edge.At + offset.X, edge.To + offset.Y});
            to.ry() -= 1;
            if (!edge.InsideAfter) {
                from.rx() -= 1;
                to.rx() -= 1;
            }
        }
        painter.setPen(white);
        painter.drawLine(from, to);
        black.setDashOffset(double((from.x() + from.y() - FAntsPhase) % 8 + 8));
        painter.setPen(black);
        painter.drawLine(from, to);
    }
}

void TImageLayerList::PaintPicture(QPainter& painter, const QRect& area) {
    TBitmap& picture = FStack.Composite().Picture();
    const QRect screen = FGeometry.ToView(FStack.PictureRect());
    const QRect shown = area & screen;
    if (shown != area) {
        const bool design = !FStack.Frame().FixedSize() && Zoom() == 1;
        const QColor outside = design ? QColor(Qt::black) : ToQColor(TComposite::OutsideColor);
        const QRegion around = QRegion(area).subtracted(QRegion(shown));
        for (const QRect& part : around)
            painter.fillRect(part, outside);
    }
    if (shown.isEmpty() || picture.Width() == 0 || picture.Height() == 0)
        return;
    const QImage image(picture.ScanLine(0), picture.Width(), picture.Height(),
                       qsizetype(picture.Stride()), QImage::Format_RGB32);
    if (Zoom() == 1) {
        const QPoint origin = FGeometry.Origin();
        painter.drawImage(shown, image, shown.translated(-origin));
        return;
    }
    if (Zoom() < 1) {
        painter.drawImage(shown.topLeft(), ReducedPicture(picture, FGeometry, shown));
        return;
    }
    // The picture pixels behind the area, drawn as their whole squares and clipped to it.
    const TPoint first = FGeometry.ToPicture(shown.topLeft());
    const TPoint last = FGeometry.ToPicture(shown.bottomRight());
    const TRect source =
        IntersectRect({first.X, first.Y, last.X + 1, last.Y + 1}, FStack.PictureRect());
    if (source.IsEmpty())
        return;
    painter.setClipRect(shown);
    const QRect target = FGeometry.ToView(source);
    painter.drawImage(target, image,
                      QRect(source.Left, source.Top, int(source.Width()), int(source.Height())));
    if (FGrid && Zoom() >= GridZoom) {
        painter.setPen(QColor(128, 128, 128, 96));
        for (int x = source.Left; x <= source.Right; ++x) {
            const int at = ToScreen({x, 0}).x();
            painter.drawLine(at, target.top(), at, target.bottom());
        }
        for (int y = source.Top; y <= source.Bottom; ++y) {
            const int at = ToScreen({0, y}).y();
            painter.drawLine(target.left(), at, target.right(), at);
        }
    }
}

// Qt repaints a resized widget by itself, so the stack only composes what became visible.
void TImageLayerList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeLayers();
}

void TImageLayerList::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool panButton =
        event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && FPanKey);
    if (panButton && FPressed == Qt::NoButton && !FPanning) {
        if (!FPanKey)
            FPanCursor = cursor();
        FPanning = true;
        FPanButton = event->button();
        FPanStart = at;
        FPanScroll = Scroll();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (FPanning)
        return;
    FPressed = event->buttons();
    FLastPointer = at;
    const TPoint point = ToPicture(at);
    if (OnMouseDown)
        OnMouseDown(this, ToMouseButton(event->button()), event->modifiers(), point.X, point.Y);
}

void TImageLayerList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    FLastPointer = at;
    FPointerOver = rect().contains(at);
    if (FPanning) {
        SetScroll(FPanScroll - (at - FPanStart));
        return;
    }
    const TPoint point = ToPicture(at);
    if (OnPointer)
        OnPointer(ViewRect().contains(at), point);
    // A drag held past the view's edge keeps scrolling while the pointer stays there.
    if ((FPressed & Qt::LeftButton) && !ViewRect().contains(at))
        FEdgeTimer->start();
    else
        FEdgeTimer->stop();
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), point.X, point.Y);
}

void TImageLayerList::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (FPanning) {
        if (event->button() == FPanButton)
            EndPan();
        return;
    }
    FPressed = event->buttons();
    FEdgeTimer->stop();
    const TPoint point = ToPicture(at);
    if (OnMouseUp)
        OnMouseUp(this, ToMouseButton(event->button()), event->modifiers(), point.X, point.Y);
}

void TImageLayerList::ScrollAtEdge() {
    const QRect view = ViewRect();
    if (!(FPressed & Qt::LeftButton) || view.contains(FLastPointer)) {
        FEdgeTimer->stop();
        return;
    }
    const int dx = FLastPointer.x() < view.left()    ? -EdgeStep
                   : FLastPointer.x() > view.right() ? EdgeStep
                                                     : 0;
    const int dy = FLastPointer.y() < view.top()      ? -EdgeStep
                   : FLastPointer.y() > view.bottom() ? EdgeStep
                                                      : 0;
    const QPoint before = Scroll();
    SetScroll(before + QPoint(dx, dy));
    if (Scroll() == before)
        return;
    const TPoint point = ToPicture(FLastPointer);
    if (OnMouseMove)
        OnMouseMove(this, Qt::NoModifier, point.X, point.Y);
}

// Ctrl+wheel zooms about the pointer; the wheel scrolls up and down, with Shift sideways.
void TImageLayerList::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        const int notches = delta.y() / WheelNotch;
        if (notches != 0) {
            double zoom = Zoom();
            for (int i = 0; i < std::abs(notches); ++i)
                zoom = notches > 0 ? TViewGeometry::StepIn(zoom) : TViewGeometry::StepOut(zoom);
            SetZoom(zoom, event->position().toPoint());
        }
        event->accept();
        return;
    }
    // Some systems turn Shift+wheel into a horizontal wheel themselves.
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || delta.x() != 0;
    const int amount =
        (sideways && delta.x() != 0 ? delta.x() : delta.y()) * WheelStep / WheelNotch;
    SetScroll(sideways ? Scroll() - QPoint(amount, 0) : Scroll() - QPoint(0, amount));
    event->accept();
}

void TImageLayerList::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    FPointerOver = true;
}

void TImageLayerList::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    FPointerOver = false;
    if (OnPointer)
        OnPointer(false, {});
}

// Losing the active window (another window popping up, the focus taken away) takes the
// mouse grab with it; every child of the window is told so.
bool TImageLayerList::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate)
        CancelMouseMode();
    return handled;
}

void TImageLayerList::SetPanKey(bool held) {
    if (held == FPanKey)
        return;
    FPanKey = held;
    if (FPanning)
        return;
    if (held) {
        FPanCursor = cursor();
        setCursor(Qt::OpenHandCursor);
    } else {
        setCursor(FPanCursor);
    }
}

void TImageLayerList::EndPan() {
    FPanning = false;
    FPanButton = Qt::NoButton;
    setCursor(FPanKey ? QCursor(Qt::OpenHandCursor) : FPanCursor);
}

void TImageLayerList::CancelMouseMode() {
    FEdgeTimer->stop();
    if (FPanning)
        EndPan();
    SetPanKey(false);
    if (FPressed == Qt::NoButton)
        return;
    FPressed = Qt::NoButton;
    if (OnMouseUp)
        OnMouseUp(this, mbLeft, Qt::NoModifier, -1, -1);
}
