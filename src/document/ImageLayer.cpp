#include "document/ImageLayer.h"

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

void TImageLayer::DrawTo(TCanvas& canvas, const TRect& source, const TRect& dest) const {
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
