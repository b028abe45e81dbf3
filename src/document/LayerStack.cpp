#include "document/LayerStack.h"

#include "platform/FileReplace.h"
#include "platform/LayerFile.h"
#include "platform/Stream.h"

#include <cstring>
#include <utility>

TLayerStack::TLayerStack() {
    FCanvas.SetPixelFormat(pf32bit);
    AddLayer();
    FItemIndex = 0;
    FWorkLayer = NewLayer();
    FWorkLayer->SetVisible(false);
    CreateBackground();
    FAutoRepaint = true;
}

// The layers go without Clear's repaint per layer: nothing is shown any more.
TLayerStack::~TLayerStack() = default;

void TLayerStack::CreateBackground() {
    FBackground = std::make_unique<TBitmap>();
    FBackground->SetWidth(8);
    FBackground->SetHeight(8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            FBackground->PutPixel(x, y, (x / 4) == (y / 4) ? clSilver : clGray);
}

TImageLayer* TLayerStack::GetLayer(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FLayers[std::size_t(index)].get();
}

void TLayerStack::SetItemIndex(int value) {
    if (value >= 0 && value < Count() && value != FItemIndex) {
        FItemIndex = value;
        FSplitValid = false;
    }
}

void TLayerStack::SetAutoRepaint(bool value) {
    if (value == FAutoRepaint)
        return;
    FAutoRepaint = value;
    if (value)
        RepaintChanged();
}

void TLayerStack::Adopt(TImageLayer& layer) {
    layer.SetOnChange([this](TObject* sender) { LayerChange(sender); });
}

std::unique_ptr<TImageLayer> TLayerStack::NewLayer() {
    auto layer = std::make_unique<TImageLayer>(Width(), Height());
    Adopt(*layer);
    return layer;
}

int TLayerStack::AddLayer() {
    return InsertLayer(Count()) ? Count() - 1 : -1;
}

bool TLayerStack::InsertLayer(int index) {
    if (index < 0 || index > Count())
        return false;
    FLayers.insert(FLayers.begin() + index, NewLayer());
    FSplitValid = false;
    return true;
}

bool TLayerStack::DeleteLayer(int index) {
    const bool valid = index >= 0 && index < Count();
    if (valid)
        FLayers.erase(FLayers.begin() + index);
    Repaint();
    return valid;
}

void TLayerStack::Clear() {
    for (int index = Count() - 1; index >= 0; --index)
        DeleteLayer(index);
}

// Pixels inside both sizes keep their place in every layer and in the picture, so only the
// strips a growing canvas uncovers need composing. The layers' own notifications of their
// new size are not counted: the whole resize is one repaint.
void TLayerStack::Resize(int width, int height) {
    const TRect old = ClientRect();
    FCanvas.SetSize(width, height);
    const TRect pending = FChanged;
    const bool autoRepaint = std::exchange(FAutoRepaint, false);
    for (auto& layer : FLayers)
        layer->Resize(width, height);
    FWorkLayer->Resize(width, height);
    FAutoRepaint = autoRepaint;
    FSplitValid = false;
    const TRect right{old.Right, 0, width, height};
    const TRect below{0, old.Bottom, std::min(old.Right, width), height};
    Compose(right);
    Compose(below);
    FChanged = IntersectRect(pending, ClientRect());
    if (autoRepaint)
        RepaintChanged();
}

// A bitmap reports the rectangle its operation touched; any other change (a visibility)
// concerns the whole picture.
void TLayerStack::LayerChange(TObject* sender) {
    if (sender != &FWorkLayer->Bitmap() && sender != FWorkLayer.get())
        FSplitValid = false;
    const auto* bitmap = dynamic_cast<const TBitmap*>(sender);
    FChanged = UnionRect(FChanged,
                         bitmap ? IntersectRect(bitmap->LastChange(), ClientRect()) : ClientRect());
    if (FAutoRepaint)
        RepaintChanged();
}

// Also the repaint after the stack itself changed (a layer deleted, a file loaded).
void TLayerStack::Repaint() {
    FSplitValid = false;
    FChanged = ClientRect();
    RepaintChanged();
}

void TLayerStack::RepaintChanged() {
    const TRect area = std::exchange(FChanged, TRect{});
    ++FPaintCount;
    Compose(area);
    if (OnShow && !area.IsEmpty())
        OnShow(area);
}

void TLayerStack::Paint() {
    ++FPaintCount;
    Compose(ClientRect());
}

// Every layer and the picture share one coordinate system, so the area is both source and
// destination.
void TLayerStack::Compose(const TRect& area) {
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
void TLayerStack::ComposeSplit() {
    const TRect all = ClientRect();
    for (TBitmap* part : {&FBelow, &FAbove}) {
        part->SetPixelFormat(pf32bit);
        part->SetSize(Width(), Height());
    }
    TCanvas& below = FBelow.Canvas();
    below.Brush.SetBitmap(FBackground.get());
    below.FillRect(all);
    below.Brush.SetBitmap(nullptr);
    TCanvas& above = FAbove.Canvas();
    above.Brush.SetColor(clKeyColor);
    above.FillRect(all);
    for (int index = 0; index < Count(); ++index) {
        const TImageLayer& layer = *FLayers[std::size_t(index)];
        if (layer.Visible())
            layer.DrawTo(index <= FItemIndex ? below : above, all, all);
    }
    FSplitValid = true;
}

void TLayerStack::PaintBackground(const TRect& area) {
    TCanvas& canvas = Canvas();
    const TBitmap* pattern = canvas.Brush.Bitmap();
    canvas.Brush.SetBitmap(FBackground.get());
    canvas.FillRect(area);
    canvas.Brush.SetBitmap(pattern);
}

void TLayerStack::DrawLayers(TCanvas& canvas, const TRect& source, const TRect& dest) const {
    for (int index = 0; index < Count(); ++index) {
        const TImageLayer& layer = *FLayers[std::size_t(index)];
        if (layer.Visible())
            layer.DrawTo(canvas, source, dest);
        if (index == FItemIndex && FWorkLayer->Visible())
            FWorkLayer->DrawTo(canvas, source, dest);
    }
}

// ---- Files -------------------------------------------------------------------------------

void TLayerStack::SaveToFile(const std::string& fileName) const {
    std::vector<TLayerSource> layers;
    layers.reserve(FLayers.size());
    for (const auto& layer : FLayers)
        layers.push_back({layer->VisibleByte(), &layer->Bitmap()});
    ReplaceFile(fileName, true, [&layers](TStream& stream) { WriteLayerFile(stream, layers); });
}

bool TLayerStack::LoadFromFile(const std::string& fileName) {
    if (!FileExists(fileName))
        return false;
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(stream);
    return true;
}

// The whole file is read and turned into layers before the stack is touched, so a damaged
// file leaves the open picture as it was.
void TLayerStack::LoadFromStream(TStream& stream) {
    std::vector<TLayerRecord> records = ReadLayerFile(stream, Width(), Height());
    std::vector<std::unique_ptr<TImageLayer>> layers;
    layers.reserve(records.size());
    for (TLayerRecord& record : records) {
        auto layer = std::make_unique<TImageLayer>(Width(), Height());
        // Both are pf24bit of the canvas's size, so their rows line up byte for byte.
        TBitmap& bitmap = layer->Bitmap();
        const std::size_t bytes = bitmap.Stride() * std::size_t(bitmap.Height());
        if (bytes != 0)
            std::memcpy(bitmap.ScanLine(0), record.Bitmap->ScanLine(0), bytes);
        layer->SetVisible(record.Visible);
        // Each picture goes as soon as it is copied, to keep two stacks' worth at most.
        record.Bitmap.reset();
        layers.push_back(std::move(layer));
    }
    for (auto& layer : layers)
        Adopt(*layer);
    FLayers.swap(layers);
    Repaint();
}

void TLayerStack::SaveImageToFile(const std::string& fileName) const {
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    // A bitmap sized before its canvas is used is white.
    picture.SetSize(Width(), Height());
    DrawLayers(picture.Canvas(), ClientRect(), ClientRect());
    ReplaceFile(fileName, false, [&picture](TStream& stream) { picture.SaveToStream(stream); });
}
