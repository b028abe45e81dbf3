#pragma once
// The one place layers are stacked. ComposeOrder gives a stack's layers in the order they
// show, and everything that composes a stack starts from it: the view's composite
// (Composite.h, through TStackCompositor), the flattened picture the exports write and
// copying puts on the clipboard, and the colour the eyedropper picks. A layered file's
// merged picture takes the visible layers of the list its writer is handed, in that order.
// The pixels are LayerComposite.h's ComposeLayers' in every case.
//
// TStackCompositor composes a stack's picture from the layers it is fed. It owns the checker
// tile the picture shows where no layer covers, and, while a work layer shows, the two
// pictures that keep what lies below and above the work layer composed, with what of them is
// stale. It is told what changed by its owner.

#include "document/ImageLayer.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <memory>
#include <optional>
#include <vector>

class TLayerStack;

// What one composition shows, bottom to top.
struct TComposeLayers {
    // The visible layers up to and with the current one, or all of them when Work is null.
    std::vector<const TImageLayer*> Below;
    // The visible work layer, drawn above Below; null when none shows (or no layer is
    // current), and then the layers are composed straight onto the picture.
    const TImageLayer* Work = nullptr;
    // The visible layers above the current one; empty when Work is null.
    std::vector<const TImageLayer*> Above;

    // Every layer above, bottom first.
    std::vector<const TImageLayer*> Stacked() const;
};

// The layers of stack as they show, bottom to top: the visible layers, and the visible work
// layer directly above the current one (none when no layer is current).
TComposeLayers ComposeOrder(const TLayerStack& stack);
// The visible layers of layers, bottom first.
std::vector<const TImageLayer*>
VisibleLayers(const std::vector<std::unique_ptr<TImageLayer>>& layers);

// layers (bottom first, at least width x height each) composed over backdrop into a new
// pf32bit bitmap of width x height, their top-left part: each place shows the topmost pixel
// that is not clKeyColor. What a layer knows of its pixels is trusted, as a stack's layers
// can be.
std::unique_ptr<TBitmap> FlatLayers(const std::vector<const TImageLayer*>& layers, int width,
                                    int height, TColor backdrop);
// The visible layers of a list handed over from outside a stack (to a file's writer) over
// backdrop, width x height: composed from what their pixels hold, whatever the layers know
// of them, since a list's pixels may have been written without telling its layers.
std::unique_ptr<TBitmap> MergedLayers(const std::vector<std::unique_ptr<TImageLayer>>& layers,
                                      int width, int height, TColor backdrop);
// The top-left width x height of stack as a view shows it, but over white instead of the
// checkerboard: what the screen and picture exports write and copying takes.
std::unique_ptr<TBitmap> FlatPicture(const TLayerStack& stack, int width, int height);
// The same of the canvas: what the screen export writes.
std::unique_ptr<TBitmap> FlatPicture(const TLayerStack& stack);
// The colour a painter means at point: the pixel of the topmost visible layer there that is
// not clKeyColor, whatever the checkerboard or the work layer show. None when every visible
// layer is transparent there or the point lies outside the picture.
std::optional<TColor> TopmostLayerColor(const TLayerStack& stack, TPoint point);

class TStackCompositor {
public:
    // The checker tile: 8 x 8, clSilver and clGray squares of 4.
    TStackCompositor();
    TStackCompositor(const TStackCompositor&) = delete;
    TStackCompositor& operator=(const TStackCompositor&) = delete;

    // Composes area of picture (pf32bit): the checkerboard, tiled from its top-left corner,
    // then layers. With a work layer the parts below and above it are brought up to date
    // where they are stale, for picture's size, and area is made of the three pictures.
    void Compose(TBitmap& picture, const TRect& area, const TComposeLayers& layers);
    // The checkerboard over area of canvas, tiled from its top-left corner; the brush's
    // pattern stays as it was.
    void PaintBackground(TCanvas& canvas, const TRect& area) const;
    // Whether Compose puts the checkerboard under the layers (as at start) or clKeyColor, for a
    // view that draws its own backdrop where nothing covers; a change makes the parts below
    // and above the work layer stale.
    bool CheckerBackdrop() const { return FCheckerBackdrop; }
    void SetCheckerBackdrop(bool checker);

    // The parts below and above the work layer are stale all over: the layers' order, the
    // current index, the picture's size or something unknown changed.
    void Invalidate() { FSplitValid = false; }
    // Area of those parts is stale: a layer other than the work layer changed there.
    void MarkStale(const TRect& area) { FSplitStale = UnionRect(FSplitStale, area); }

private:
    // Gives brush the backdrop: the checker pattern or clKeyColor.
    void SetBackdrop(TBrush& brush) const;
    // Brings the parts below and above the work layer up to date where they are stale.
    void ComposeSplit(const TBitmap& picture, const TComposeLayers& layers);

    TBitmap FChecker;
    bool FCheckerBackdrop = true;
    // While the work layer shows, what lies below it (the backdrop and the layers up to the
    // current one) and what lies above it (clKeyColor where no upper layer covers) are kept
    // composed, so that a gesture's move composes three pictures instead of every layer.
    // Any change but the work layer's makes its area of them stale; a change of the layers'
    // order or of the current index makes all of them stale.
    TBitmap FBelow;
    TBitmap FAbove;
    bool FSplitValid = false;
    // While they are valid, the area where they are stale.
    TRect FSplitStale;
};
