#include "ImageLayerList.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

// ---- TImageLayer ----------------------------------------------------------------------

TImageLayer::TImageLayer(int width, int height) : FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->SetWidth(width);
    FBitmap->SetHeight(height);
    FBitmap->SetPixelFormat(pf24bit);
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Brush.SetColor(clKeyColor);
    canvas.Brush.SetStyle(bsSolid);
    canvas.CopyMode = SRCCOPY;
    FBitmap->OnChange = [this](TObject* sender) { Change(sender); };
    FVisible = 1;
    Clear();
}

TImageLayer::~TImageLayer() {
    // The bitmap must not notify a layer that is going away.
    FBitmap->OnChange = nullptr;
}

void TImageLayer::SetVisible(std::uint8_t value) {
    if (value == FVisible)
        return;
    FVisible = value;
    Change(this);
}

void TImageLayer::Change(TObject* sender) {
    if (FOnChange)
        FOnChange(sender);
}

void TImageLayer::Clear() {
    ClearRect(FBitmap->BoundsRect());
}

void TImageLayer::ClearRect(const TRect& rect) {
    TBrush& brush = FBitmap->Canvas().Brush;
    const TBrush saved = brush;
    brush.SetStyle(bsSolid);
    brush.SetColor(clKeyColor);
    FBitmap->Canvas().FillRect(rect);
    brush = saved;
}

void TImageLayer::DrawTo(TCanvas& canvas, const TRect& source, const TRect& dest) {
    const TBrushStyle saved = canvas.Brush.Style();
    canvas.Brush.SetStyle(bsClear);
    canvas.BrushCopy(dest, *FBitmap, source, clKeyColor);
    canvas.Brush.SetStyle(saved);
}

void TImageLayer::Resize(int width, int height) {
    TBrush& brush = FBitmap->Canvas().Brush;
    const TBrush saved = brush;
    brush.SetColor(clKeyColor);
    FBitmap->SetSize(width, height);
    brush = saved;
}

// ---- TImageLayerList ------------------------------------------------------------------

TImageLayerList::TImageLayerList(QWidget* owner) : QWidget(owner) {
    // The control has no size until its parent lays it out; the layers follow then.
    resize(0, 0);
    // The control paints every pixel itself from its off-screen picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FCanvas.SetPixelFormat(pf32bit);
    AddLayer();
    FItemIndex = 0;
    FWorkLayer = std::make_unique<TImageLayer>(width(), height());
    FWorkLayer->SetOnChange([this](TObject* sender) { LayerChange(sender); });
    FWorkLayer->SetVisible(false);
    CreateBackground();
    FAutoRepaint = true;
}

// The layers go without Clear's repaint per layer: nothing is shown any more.
TImageLayerList::~TImageLayerList() = default;

void TImageLayerList::CreateBackground() {
    FBackground = std::make_unique<TBitmap>();
    FBackground->SetWidth(8);
    FBackground->SetHeight(8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            FBackground->PutPixel(x, y, (x / 4) == (y / 4) ? clSilver : clGray);
}

TImageLayer* TImageLayerList::GetLayer(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FLayers[std::size_t(index)].get();
}

void TImageLayerList::SetItemIndex(int value) {
    if (value >= 0 && value < Count() && value != FItemIndex) {
        FItemIndex = value;
        FSplitValid = false;
    }
}

void TImageLayerList::SetAutoRepaint(bool value) {
    if (value == FAutoRepaint)
        return;
    FAutoRepaint = value;
    if (value)
        RepaintChanged();
}

std::unique_ptr<TImageLayer> TImageLayerList::NewLayer() {
    auto layer = std::make_unique<TImageLayer>(width(), height());
    layer->SetOnChange([this](TObject* sender) { LayerChange(sender); });
    return layer;
}

int TImageLayerList::AddLayer() {
    return InsertLayer(Count()) ? Count() - 1 : -1;
}

bool TImageLayerList::InsertLayer(int index) {
    if (index < 0 || index > Count())
        return false;
    FLayers.insert(FLayers.begin() + index, NewLayer());
    FSplitValid = false;
    return true;
}

bool TImageLayerList::DeleteLayer(int index) {
    const bool valid = index >= 0 && index < Count();
    if (valid)
        FLayers.erase(FLayers.begin() + index);
    Repaint();
    return valid;
}

void TImageLayerList::Clear() {
    for (int index = Count() - 1; index >= 0; --index)
        DeleteLayer(index);
}

// Repaints are held while the layers change size (two changes per layer) and the whole
// picture is composed once at the end.
void TImageLayerList::ResizeLayers() {
    const bool autoRepaint = FAutoRepaint;
    FAutoRepaint = false;
    for (auto& layer : FLayers)
        layer->Resize(width(), height());
    FWorkLayer->Resize(width(), height());
    FAutoRepaint = autoRepaint;
    FChanged = ClientRect();
    if (autoRepaint)
        RepaintChanged();
}

// A bitmap reports the rectangle its operation touched; any other change (a visibility)
// concerns the whole picture.
void TImageLayerList::LayerChange(TObject* sender) {
    if (sender != &FWorkLayer->Bitmap() && sender != FWorkLayer.get())
        FSplitValid = false;
    const auto* bitmap = dynamic_cast<const TBitmap*>(sender);
    FChanged = UnionRect(FChanged,
                         bitmap ? IntersectRect(bitmap->LastChange(), ClientRect()) : ClientRect());
    if (FAutoRepaint)
        RepaintChanged();
}

// Also the repaint after the stack itself changed (a layer deleted, a file loaded).
void TImageLayerList::Repaint() {
    FSplitValid = false;
    FChanged = ClientRect();
    RepaintChanged();
}

void TImageLayerList::RepaintChanged() {
    const TRect area = std::exchange(FChanged, TRect{});
    ++FPaintCount;
    Compose(area);
    if (isVisible() && !area.IsEmpty())
        QWidget::repaint(area.Left, area.Top, int(area.Width()), int(area.Height()));
}

void TImageLayerList::Paint() {
    ++FPaintCount;
    Compose(ClientRect());
}

// Only the area is composed: the backdrop, then the layers over it. Every layer and the
// picture share one coordinate system, so the area is both source and destination.
void TImageLayerList::Compose(const TRect& area) {
    if (area.IsEmpty())
        return;
    if (!FWorkLayer->Visible() || !GetLayer(FItemIndex)) {
        PaintBackground(area);
        DrawLayers(Canvas(), area, area);
        return;
    }
    if (!FSplitValid)
        ComposeSplit();
    TCanvas& canvas = Canvas();
    canvas.CopyRect(area, FBelow.Canvas(), area);
    FWorkLayer->DrawTo(canvas, area, area);
    const TBrushStyle style = canvas.Brush.Style();
    canvas.Brush.SetStyle(bsClear);
    canvas.BrushCopy(area, FAbove, area, clKeyColor);
    canvas.Brush.SetStyle(style);
}

// The same order as DrawLayers, cut at the work layer's place.
void TImageLayerList::ComposeSplit() {
    const TRect all = ClientRect();
    for (TBitmap* part : {&FBelow, &FAbove}) {
        part->SetPixelFormat(pf32bit);
        part->SetSize(width(), height());
    }
    TCanvas& below = FBelow.Canvas();
    below.Brush.SetBitmap(FBackground.get());
    below.FillRect(all);
    below.Brush.SetBitmap(nullptr);
    TCanvas& above = FAbove.Canvas();
    above.Brush.SetColor(clKeyColor);
    above.FillRect(all);
    for (int index = 0; index < Count(); ++index) {
        TImageLayer& layer = *FLayers[std::size_t(index)];
        if (layer.Visible())
            layer.DrawTo(index <= FItemIndex ? below : above, all, all);
    }
    FSplitValid = true;
}

void TImageLayerList::PaintBackground(const TRect& area) {
    TCanvas& canvas = Canvas();
    const TBitmap* pattern = canvas.Brush.Bitmap();
    canvas.Brush.SetBitmap(FBackground.get());
    canvas.FillRect(area);
    canvas.Brush.SetBitmap(pattern);
}

void TImageLayerList::DrawLayers(TCanvas& canvas, const TRect& source, const TRect& dest) {
    for (int index = 0; index < Count(); ++index) {
        TImageLayer& layer = *FLayers[std::size_t(index)];
        if (layer.Visible())
            layer.DrawTo(canvas, source, dest);
        if (index == FItemIndex && FWorkLayer->Visible())
            FWorkLayer->DrawTo(canvas, source, dest);
    }
}

// Shows the composed picture; only the part Qt asks for is copied.
void TImageLayerList::paintEvent(QPaintEvent* event) {
    if (FCanvas.Width() != width() || FCanvas.Height() != height() || FCanvas.Width() == 0 ||
        FCanvas.Height() == 0)
        return;
    const QImage image(FCanvas.ScanLine(0), FCanvas.Width(), FCanvas.Height(),
                       qsizetype(FCanvas.Stride()), QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(event->rect(), image, event->rect());
}

void TImageLayerList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FCanvas.SetSize(width(), height());
    ResizeLayers();
    // Repaints held back by the caller must not leave the grown part of the picture blank.
    if (!FAutoRepaint)
        Compose(ClientRect());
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
