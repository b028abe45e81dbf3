#include "ImageLayerList.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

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
    TBrush& brush = FBitmap->Canvas().Brush;
    const TBrush saved = brush;
    brush.SetStyle(bsSolid);
    brush.SetColor(clKeyColor);
    FBitmap->Canvas().FillRect(FBitmap->BoundsRect());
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
    FBitmap->SetWidth(width);
    FBitmap->SetHeight(height);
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
    if (value >= 0 && value < Count())
        FItemIndex = value;
}

void TImageLayerList::SetAutoRepaint(bool value) {
    if (value == FAutoRepaint)
        return;
    FAutoRepaint = value;
    if (value)
        Repaint();
}

std::unique_ptr<TImageLayer> TImageLayerList::NewLayer() {
    auto layer = std::make_unique<TImageLayer>(width(), height());
    layer->SetOnChange([this](TObject* sender) { LayerChange(sender); });
    return layer;
}

int TImageLayerList::AddLayer() { return InsertLayer(Count()) ? Count() - 1 : -1; }

bool TImageLayerList::InsertLayer(int index) {
    if (index < 0 || index > Count())
        return false;
    FLayers.insert(FLayers.begin() + index, NewLayer());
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

void TImageLayerList::ResizeLayers() {
    for (auto& layer : FLayers)
        layer->Resize(width(), height());
    FWorkLayer->Resize(width(), height());
}

void TImageLayerList::LayerChange(TObject*) {
    if (FAutoRepaint)
        Repaint();
}

void TImageLayerList::Repaint() {
    Paint();
    if (isVisible())
        QWidget::repaint();
}

void TImageLayerList::Paint() {
    ++FPaintCount;
    PaintBackground();
    DrawLayers(Canvas(), ClientRect(), ClientRect());
}

void TImageLayerList::PaintBackground() {
    TCanvas& canvas = Canvas();
    const TPenStyle penStyle = canvas.Pen.Style;
    const TBitmap* pattern = canvas.Brush.Bitmap();
    canvas.Pen.Style = psClear;
    canvas.Brush.SetBitmap(FBackground.get());
    // Without a pen a rectangle covers one pixel less to the right and below.
    canvas.Rectangle(0, 0, width() + 1, height() + 1);
    canvas.Pen.Style = penStyle;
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

void TImageLayerList::paintEvent(QPaintEvent*) {
    if (FCanvas.Width() != width() || FCanvas.Height() != height())
        return;
    const QImage image(FCanvas.ScanLine(0), FCanvas.Width(), FCanvas.Height(),
                       qsizetype(FCanvas.Stride()), QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void TImageLayerList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FCanvas.SetSize(width(), height());
    ResizeLayers();
    Paint();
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
