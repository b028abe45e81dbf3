/*
 * Carries out requests on the whole picture for the layer stack, reaching into the stack's own
 * state to do so. Canvas sizes arrive through Resize, which grows the layers unless FFixed holds
 * the size; Fit replays the last one after the size or the mode has changed. The operations that
 * redraw the picture go through TransformPicture, which builds a second set of layers, swaps it in
 * and hands the old set to the open edit. Memory is checked against the budget before layers grow
 * or new ones are made.
 */
#include "document/PictureFrame.h"

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "document/LayerSteps.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

bool ValidSide(int side) {
    return side >= 1 && side <= TPictureFrame::MaxPictureSide;
}

} // namespace

TRect TPictureFrame::ClientRect() const {
    const TRect picture = FStack.PictureRect();
    // A view of 800 x 600 on a picture of 1000 x 500 gives a canvas of 800 x 500.
    return FFixed ? picture : IntersectRect({0, 0, FViewWidth, FViewHeight}, picture);
}

void TPictureFrame::Resize(int width, int height) {
    // Stored even when the size is fixed or growth is refused, because Fit asks for this size
    // again later.
    FViewWidth = width;
    FViewHeight = height;
    const TRect old = FStack.PictureRect();
    if (!FFixed && (width > old.Right || height > old.Bottom)) {
        // Each side grows on its own: a 1000 x 500 picture under an 800 x 600 view becomes 1000 x
        // 600. Neither side is ever below the old one, so the unsigned subtraction below cannot
        // wrap.
        const int pictureWidth = std::max(width, old.Right);
        const int pictureHeight = std::max(height, old.Bottom);
        // What every layer and the work layer would add.
        const std::uint64_t added =
            std::uint64_t(FStack.Count() + 1) *
            (LayerBytes(std::uint64_t(pictureWidth), std::uint64_t(pictureHeight)) -
             LayerBytes(std::uint64_t(old.Right), std::uint64_t(old.Bottom)));
        // The exchange sets FGrowRefused even when no handler is assigned, so a handler assigned
        // later hears nothing until the flag is cleared.
        if (added <= MemoryBudget()) {
            FStack.ResizePicture(pictureWidth, pictureHeight);
        } else if (!std::exchange(FGrowRefused, true) && OnGrowRefused) {
            OnGrowRefused();
        }
    }
    FStack.ShowResize(old);
}

void TPictureFrame::SetFixedSize(bool fixed) {
    if (fixed == FFixed)
        return;
    FFixed = fixed;
    Fit();
    FStack.FChanged = FStack.PictureRect();
    FStack.RepaintChanged();
}

// Within the size mode, Resize gives the canvas and the picture what the view asked for. A
// picture that cannot get the memory keeps its size and the stack stays whole.
void TPictureFrame::Fit() {
    // Held for the whole call, since the callers repaint once themselves afterwards.
    const TLayerStack::TRepaintHold hold(FStack.FAutoRepaint);
    try {
        Resize(FViewWidth, FViewHeight);
    } catch (const EOutOfMemory&) {
    }
}

void TPictureFrame::CheckPictureBudget(std::size_t layers, int width, int height) {
    // The extra one is the work layer, so a single-layer picture needs room for two. A sum equal
    // to the budget still passes.
    if ((layers + 1) * LayerBytes(std::uint64_t(width), std::uint64_t(height)) > MemoryBudget())
        throw EOutOfMemory();
}

void TPictureFrame::SwapPicture(TPictureState& state) {
    // The layers go first: if this raises, FFixed still has the mode that belongs to the old
    // layers.
    FStack.SwapLayers(state);
    std::swap(FFixed, state.Fixed);
}

// Every new layer is made before the stack is touched, so that running out of memory on the
// way leaves it as it was; the old layers go into the history unchanged.
void TPictureFrame::TransformPicture(
    int width, int height,
    const std::function<std::unique_ptr<TBitmap>(const TBitmap&)>& transform) {
    CheckPictureBudget(std::size_t(FStack.Count()), width, height);
    TPictureState next;
    next.Width = width;
    next.Height = height;
    // SwapPicture moves this into FFixed and leaves the previous mode in next, from where undo
    // brings it back.
    next.Fixed = true;
    next.Layers.reserve(std::size_t(FStack.Count()));
    for (int index = 0; index < FStack.Count(); ++index) {
        const TImageLayer& layer = *FStack.GetLayer(index);
        auto changed = std::make_unique<TImageLayer>(*transform(*layer.ToBitmap()));
        changed->SetVisible(layer.VisibleByte());
        changed->SetName(layer.Name());
        FStack.Adopt(*changed);
        next.Layers.push_back(std::move(changed));
    }
    // A refusal of the memory for the new size comes before the edit changes anything.
    TLayerStack::TEditScope edit(FStack);
    SwapPicture(next);
    // After the swap next holds the old layers. With no edit open they are freed when this
    // function returns.
    if (FStack.FEdit)
        FStack.FEdit->Add(
            std::make_unique<TPictureChange>(static_cast<TPictureHost&>(*this), std::move(next)));
    // The size is fixed by now, so this cannot grow the new layers; it only shows the canvas at
    // its new size.
    Fit();
    FStack.FChanged = FStack.PictureRect();
    // Closed by hand rather than at the end of the scope, so that the repaint comes after the
    // edit.
    edit.End();
    if (FStack.FAutoRepaint)
        FStack.RepaintChanged();
}

bool TPictureFrame::NewPicture(int width, int height) {
    if (!ValidSide(width) || !ValidSide(height))
        return false;
    // Too little memory raises, while a bad side returns false; both happen before the layer is
    // allocated.
    CheckPictureBudget(1, width, height);
    TLoadedLayers fresh;
    fresh.Width = width;
    fresh.Height = height;
    fresh.Layers.push_back(std::make_unique<TImageLayer>(width, height));
    FStack.LoadPicture(std::move(fresh));
    return true;
}

bool TPictureFrame::SetCanvasSize(int width, int height, TAnchor anchor) {
    if (!ValidSide(width) || !ValidSide(height))
        return false;
    // With a centred anchor, going from 100 to 200 wide gives 50, and from 100 to 60 gives -20,
    // which cuts 20 columns off the left.
    const TPoint at =
        AnchorOffset(anchor, FStack.PictureWidth(), FStack.PictureHeight(), width, height);
    TransformPicture(width, height, [&](const TBitmap& pixels) {
        return Reframed(pixels, width, height, at.X, at.Y);
    });
    return true;
}

bool TPictureFrame::ScalePicture(int width, int height, TResample resample) {
    if (!ValidSide(width) || !ValidSide(height))
        return false;
    TransformPicture(width, height, [&](const TBitmap& pixels) {
        return resample == TResample::Smooth ? ScaledSmooth(pixels, width, height)
                                             : ScaledNearest(pixels, width, height);
    });
    return true;
}

bool TPictureFrame::CropPicture(const TRect& rect) {
    // Clipping keeps both sides within the picture's, so ValidSide is not needed. On a 100 x 80
    // picture, a rectangle from (90, 70) to (120, 100) keeps 10 x 10 pixels.
    const TRect kept = IntersectRect(rect, FStack.PictureRect());
    if (kept.IsEmpty())
        return false;
    const int width = int(kept.Width());
    const int height = int(kept.Height());
    TransformPicture(width, height, [&](const TBitmap& pixels) {
        // Negated so that the kept corner lands at (0, 0).
        return Reframed(pixels, width, height, -kept.Left, -kept.Top);
    });
    return true;
}

void TPictureFrame::FlipHorizontal() {
    TransformPicture(FStack.PictureWidth(), FStack.PictureHeight(), FlippedHorizontally);
}

void TPictureFrame::FlipVertical() {
    TransformPicture(FStack.PictureWidth(), FStack.PictureHeight(), FlippedVertically);
}

void TPictureFrame::RotateClockwise() {
    // The sizes are passed swapped because next.Width and next.Height come from them, not from the
    // turned bitmaps, and the two must agree.
    TransformPicture(FStack.PictureHeight(), FStack.PictureWidth(), RotatedClockwise);
}

void TPictureFrame::RotateCounterClockwise() {
    TransformPicture(FStack.PictureHeight(), FStack.PictureWidth(), RotatedCounterClockwise);
}

void TPictureFrame::RotateHalf() {
    TransformPicture(FStack.PictureWidth(), FStack.PictureHeight(), RotatedHalf);
}
