/*
 * Gathers the visible layers in drawing order and turns them into pixels, either once into a new
 * bitmap or repeatedly into a view's picture. TStackCompositor composes straight onto the picture
 * while no work layer shows; otherwise ComposeSplit refreshes two kept pictures and Compose puts
 * the work layer between them. Those kept pictures are only as current as the owner's calls to
 * Invalidate and MarkStale, which must come before the Compose that is to show a change.
 */
#include "document/StackCompositor.h"

#include "document/LayerComposite.h"
#include "document/LayerStack.h"
#include "platform/BitmapRows.h"
#include "platform/BlitRows.h"
#include "platform/Blitter.h"
#include "platform/PixelWord.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

TBox BoxOf(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

} // namespace

// The pointers are borrowed, so the list is usable only while the layers it was made from live.
std::vector<const TImageLayer*> TComposeLayers::Stacked() const {
    std::vector<const TImageLayer*> layers = Below;
    if (Work)
        layers.push_back(Work);
    layers.insert(layers.end(), Above.begin(), Above.end());
    return layers;
}

TComposeLayers ComposeOrder(const TLayerStack& stack) {
    // Both ends are included, and a range whose first exceeds its last gives an empty list, as
    // happens above the topmost layer.
    const auto visible = [&stack](int first, int last) {
        std::vector<const TImageLayer*> layers;
        for (int index = first; index <= last; ++index)
            if (const TImageLayer* layer = stack.GetLayer(index); layer && layer->Visible())
                layers.push_back(layer);
        return layers;
    };
    const int current = stack.ItemIndex();
    TComposeLayers layers;
    if (!stack.WorkLayer().Visible() || !stack.GetLayer(current)) {
        layers.Below = visible(0, stack.Count() - 1);
    } else {
        // With four visible layers and index 1 current, Below gets layers 0 and 1, and Above gets
        // 2 and 3.
        layers.Below = visible(0, current);
        layers.Work = &stack.WorkLayer();
        layers.Above = visible(current + 1, stack.Count() - 1);
    }
    return layers;
}

std::vector<const TImageLayer*>
VisibleLayers(const std::vector<std::unique_ptr<TImageLayer>>& layers) {
    std::vector<const TImageLayer*> visible;
    for (const auto& layer : layers)
        if (layer->Visible())
            visible.push_back(layer.get());
    return visible;
}

// Composed as the view's picture is, so the two cannot differ.
std::unique_ptr<TBitmap> FlatLayers(const std::vector<const TImageLayer*>& layers, int width,
                                    int height, TColor backdrop) {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(width, height);
    // The brush carries the backdrop into ComposeLayers, so it must be set before the call.
    picture->Canvas().Brush.SetColor(backdrop);
    ComposeLayers(picture->Canvas(), picture->BoundsRect(), layers);
    return picture;
}

// Layers made afresh over the same pixels (shared, not copied) know nothing of them yet.
std::unique_ptr<TBitmap> MergedLayers(const std::vector<std::unique_ptr<TImageLayer>>& layers,
                                      int width, int height, TColor backdrop) {
    // Owns the layers that merged points to, so it has to outlive the FlatLayers call. Growing the
    // vector moves the pointers, not the layers themselves.
    std::vector<std::unique_ptr<TImageLayer>> fresh;
    std::vector<const TImageLayer*> merged;
    for (const TImageLayer* layer : VisibleLayers(layers)) {
        fresh.push_back(std::make_unique<TImageLayer>(layer->Surface().Share()));
        merged.push_back(fresh.back().get());
    }
    return FlatLayers(merged, width, height, backdrop);
}

std::unique_ptr<TBitmap> FlatPicture(const TLayerStack& stack, int width, int height) {
    return FlatLayers(ComposeOrder(stack).Stacked(), width, height, clWhite);
}

std::unique_ptr<TBitmap> FlatPicture(const TLayerStack& stack) {
    return FlatPicture(stack, stack.Frame().Width(), stack.Frame().Height());
}

// The work layer is left out: it shows a gesture, not the picture.
std::optional<TColor> TopmostLayerColor(const TLayerStack& stack, TPoint point) {
    TComposeLayers order = ComposeOrder(stack);
    order.Work = nullptr;
    const std::vector<const TImageLayer*> layers = order.Stacked();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        // This ends the whole search instead of trying the next layer: the layers are taken to
        // span the same picture, so a point outside one is outside all.
        if (!(*layer)->BoundsRect().Contains(point.X, point.Y))
            return std::nullopt;
        if (const TColor color = (*layer)->Pixel(point.X, point.Y); color != clKeyColor)
            return color;
    }
    return std::nullopt;
}

TStackCompositor::TStackCompositor() {
    FChecker.SetWidth(8);
    FChecker.SetHeight(8);
    // Pixel (1, 2) gives 0 and 0, hence silver; (5, 2) gives 1 and 0, hence gray.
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
        // The picture's own brush is put back afterwards. The kept parts are neither read nor
        // refreshed on this path; areas marked stale meanwhile wait for the next composition with
        // a work layer.
        const TBrush brush = canvas.Brush;
        canvas.Brush.SetStyle(bsSolid);
        SetBackdrop(canvas.Brush);
        ComposeLayers(canvas, area, layers.Below);
        canvas.Brush = brush;
        return;
    }
    ComposeSplit(picture, layers);
    const std::uint32_t key = KeyWord(clKeyColor);
    // Copying without a key overwrites whatever the last composition left in area, including the
    // work layer's former pixels.
    Blit(picture, BoxOf(area), FBelow, area, TKeyMode::Copy, NoKey, 0);
    ComposeLayer(picture, IntersectRect(layers.Work->CheapBound(), area), *layers.Work);
    // The layers above, kept composed over clKeyColor, go on by that colour; one that blends
    // needs what lies under it, so then they are composed afresh.
    const bool byKey =
        std::all_of(layers.Above.begin(), layers.Above.end(), [&area](const TImageLayer* layer) {
            return !layer->BlendsOnto(IntersectRect(area, layer->CheapBound()));
        });
    if (!byKey) {
        for (const TImageLayer* layer : layers.Above)
            ComposeLayer(picture, IntersectRect(layer->CheapBound(), area), *layer);
        return;
    }
    // Only the box around the upper layers' bounds within area needs the keyed blit; gaps inside
    // it hold clKeyColor in FAbove and are skipped.
    TRect above;
    for (const TImageLayer* layer : layers.Above)
        above = UnionRect(above, IntersectRect(layer->CheapBound(), area));
    Blit(picture, BoxOf(above), FAbove, above, TKeyMode::Skip, key, 0);
}

// The order ComposeOrder gives, cut at the work layer's place.
void TStackCompositor::ComposeSplit(const TBitmap& picture, const TComposeLayers& layers) {
    const TRect client = picture.BoundsRect();
    // A rebuild also sets both brushes, which later partial refreshes rely on without setting them
    // again. Staleness marked earlier is replaced by the whole picture, which includes it.
    if (!FSplitValid || FBelow.Width() != picture.Width() || FBelow.Height() != picture.Height()) {
        for (TBitmap* part : {&FBelow, &FAbove}) {
            part->SetPixelFormat(pf32bit);
            part->SetSize(picture.Width(), picture.Height());
        }
        SetBackdrop(FBelow.Canvas().Brush);
        FAbove.Canvas().Brush.SetColor(clKeyColor);
        FSplitStale = client;
    }
    // Takes the stale area and clears it in one step, so the next call starts with nothing marked.
    // Marks may reach beyond the picture, hence the cut to client.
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
    // FBelow has the old backdrop both in its pixels and in its brush, and only a full rebuild
    // replaces the two.
    Invalidate();
}

void TStackCompositor::SetBackdrop(TBrush& brush) const {
    if (FCheckerBackdrop) {
        brush.SetBitmap(&FChecker);
    } else {
        // The brush of FBelow may still carry the checker from an earlier rebuild, so the pattern
        // is taken off before the plain colour is set.
        brush.SetBitmap(nullptr);
        brush.SetColor(clKeyColor);
    }
}

// FCheckerBackdrop plays no part here: a view that has Compose leave clKeyColor can still draw the
// checker with this.
void TStackCompositor::PaintBackground(TCanvas& canvas, const TRect& area) const {
    const TBitmap* pattern = canvas.Brush.Bitmap();
    canvas.Brush.SetBitmap(&FChecker);
    canvas.FillRect(area);
    canvas.Brush.SetBitmap(pattern);
}
