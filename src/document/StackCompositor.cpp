#include "document/StackCompositor.h"

#include "document/LayerComposite.h"
#include "platform/Blitter.h"
#include "platform/PixelWord.h"

#include <cstdint>
#include <utility>

namespace {

TBox BoxOf(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

} // namespace

TStackCompositor::TStackCompositor() {
    FChecker.SetWidth(8);
    FChecker.SetHeight(8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            FChecker.PutPixel(x, y, (x / 4) == (y / 4) ? clSilver : clGray);
}

// Every layer and the picture share one coordinate system, so the area is both source and
// destination.
void TStackCompositor::Compose(TBitmap& picture, const TRect& area, const TComposeLayers& layers) {
    if (area.IsEmpty())
        return;
    TCanvas& canvas = picture.Canvas();
    if (!layers.Work) {
        const TBrush brush = canvas.Brush;
        canvas.Brush.SetStyle(bsSolid);
        SetBackdrop(canvas.Brush);
        ComposeLayers(canvas, area, layers.Below);
        canvas.Brush = brush;
        return;
    }
    ComposeSplit(picture, layers);
    const std::uint32_t key = KeyWord(clKeyColor);
    Blit(picture, BoxOf(area), FBelow, area, TKeyMode::Copy, NoKey, 0);
    const TRect work = IntersectRect(layers.Work->CheapBound(), area);
    Blit(picture, BoxOf(work), layers.Work->Bitmap(), work, TKeyMode::Skip, key, 0);
    TRect above;
    for (const TImageLayer* layer : layers.Above)
        above = UnionRect(above, IntersectRect(layer->CheapBound(), area));
    Blit(picture, BoxOf(above), FAbove, above, TKeyMode::Skip, key, 0);
}

// The same order as the stack's DrawLayers, cut at the work layer's place.
void TStackCompositor::ComposeSplit(const TBitmap& picture, const TComposeLayers& layers) {
    const TRect client = picture.BoundsRect();
    if (!FSplitValid || FBelow.Width() != picture.Width() || FBelow.Height() != picture.Height()) {
        for (TBitmap* part : {&FBelow, &FAbove}) {
            part->SetPixelFormat(pf32bit);
            part->SetSize(picture.Width(), picture.Height());
        }
        SetBackdrop(FBelow.Canvas().Brush);
        FAbove.Canvas().Brush.SetColor(clKeyColor);
        FSplitStale = client;
    }
    const TRect stale = IntersectRect(std::exchange(FSplitStale, TRect{}), client);
    FSplitValid = true;
    if (stale.IsEmpty())
        return;
    ComposeLayers(FBelow.Canvas(), stale, layers.Below);
    ComposeLayers(FAbove.Canvas(), stale, layers.Above);
}

void TStackCompositor::SetCheckerBackdrop(bool checker) {
    if (checker == FCheckerBackdrop)
        return;
    FCheckerBackdrop = checker;
    Invalidate();
}

void TStackCompositor::SetBackdrop(TBrush& brush) const {
    if (FCheckerBackdrop) {
        brush.SetBitmap(&FChecker);
    } else {
        brush.SetBitmap(nullptr);
        brush.SetColor(clKeyColor);
    }
}

void TStackCompositor::PaintBackground(TCanvas& canvas, const TRect& area) const {
    const TBitmap* pattern = canvas.Brush.Bitmap();
    canvas.Brush.SetBitmap(&FChecker);
    canvas.FillRect(area);
    canvas.Brush.SetBitmap(pattern);
}
