#pragma once
// TStackCompositor: composes a layer stack's picture from the layers it is fed. It owns the
// checker tile the picture shows where no layer covers, and, while a work layer shows, the
// two pictures that keep what lies below and above the work layer composed, with what of
// them is stale. It knows nothing of the stack: the stack hands it the visible layers on each
// call and tells it what changed.

#include "document/ImageLayer.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <vector>

// What one composition shows, bottom to top.
struct TComposeLayers {
    // The visible layers up to and with the current one, or all of them when Work is null.
    std::vector<const TImageLayer*> Below;
    // The visible work layer, drawn above Below; null when none shows (or no layer is
    // current), and then the layers are composed straight onto the picture.
    const TImageLayer* Work = nullptr;
    // The visible layers above the current one; empty when Work is null.
    std::vector<const TImageLayer*> Above;
};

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
    const TBitmap& Checker() const { return FChecker; }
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
