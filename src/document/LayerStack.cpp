#include "document/LayerStack.h"

#include "document/LayerStackFile.h"
#include "document/LayerSteps.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"
#include "platform/RowStride.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Holds automatic repaint off for its lifetime and puts it back however the scope ends.
class TRepaintHold {
public:
    explicit TRepaintHold(bool& flag) : FFlag(flag), FSaved(std::exchange(flag, false)) {}
    ~TRepaintHold() { FFlag = FSaved; }
    TRepaintHold(const TRepaintHold&) = delete;
    TRepaintHold& operator=(const TRepaintHold&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

} // namespace

TLayerStack::TLayerStack() {
    FCanvas.SetPixelFormat(pf32bit);
    AddLayer();
    FItemIndex = 0;
    FWorkLayer = NewLayer();
    FWorkLayer->SetVisible(false);
    FAutoRepaint = true;
    // The first layer is where the history starts, not a step of it.
    FHistory.Clear();
    FSavedState = FHistory.StateId();
}

// The layers go without Clear's repaint per layer: nothing is shown any more.
TLayerStack::~TLayerStack() = default;

TImageLayer* TLayerStack::GetLayer(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FLayers[std::size_t(index)].get();
}

void TLayerStack::SetItemIndex(int value) {
    if (value >= 0 && value < Count() && value != FItemIndex) {
        FItemIndex = value;
        FCompositor.Invalidate();
        // Inside an edit its end tells.
        if (FEditDepth == 0)
            LayersChanged();
    }
}

// The parts the edit undid or redid marked what they changed; another current index moves
// the work layer's place.
void TLayerStack::SetCurrentIndex(int index) {
    if (std::exchange(FItemIndex, index) != index)
        FCompositor.Invalidate();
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
    layer.PixelsReplaced();
}

// A new layer knows it is empty; only its notifications need to reach the stack.
std::unique_ptr<TImageLayer> TLayerStack::NewLayer() {
    // The work layer is the last to be made and gives every later layer the picture's size.
    const TRect size = PictureRect();
    auto layer = std::make_unique<TImageLayer>(size.Right, size.Bottom);
    layer->SetOnChange([this](TObject* sender) { LayerChange(sender); });
    return layer;
}

int TLayerStack::AddLayer() {
    return InsertLayer(Count()) ? Count() - 1 : -1;
}

// The layer stays in the stack only with a step that can take it out again.
bool TLayerStack::InsertLayer(int index) {
    if (index < 0 || index > Count() || Count() >= MaxLayerCount)
        return false;
    std::unique_ptr<TImageLayer> layer = NewLayer();
    TEditScope edit(*this);
    PutLayer(index, layer);
    if (FEdit) {
        try {
            FEdit->Add(std::make_unique<TLayerMove>(Host(), index, nullptr));
        } catch (...) {
            layer = TakeLayer(index);
            throw;
        }
    }
    edit.End();
    return true;
}

bool TLayerStack::DeleteLayer(int index) {
    const bool valid = index >= 0 && index < Count();
    if (valid) {
        TEditScope edit(*this);
        std::unique_ptr<TImageLayer> layer = TakeLayer(index);
        if (FEdit)
            FEdit->Add(std::make_unique<TLayerMove>(Host(), index, std::move(layer)));
        edit.End();
        RepaintChanged();
    } else {
        Repaint();
    }
    return valid;
}

void TLayerStack::Clear() {
    const TEditScope edit(*this);
    for (int index = Count() - 1; index >= 0; --index)
        DeleteLayer(index);
}

std::unique_ptr<TImageLayer> TLayerStack::TakeLayer(int index) {
    auto layer = std::move(FLayers[std::size_t(index)]);
    FLayers.erase(FLayers.begin() + index);
    LayerMoved(*layer, index);
    return layer;
}

// The room in the list first, then the layer's growth: when either fails, layer stays with
// the caller as it was and the stack is untouched.
void TLayerStack::PutLayer(int index, std::unique_ptr<TImageLayer>& layer) {
    FLayers.reserve(FLayers.size() + 1);
    // The picture may have grown while the history held the layer.
    const TRect picture = PictureRect();
    if (layer->Bitmap().BoundsRect() != picture) {
        const TRepaintHold hold(FAutoRepaint);
        layer->Resize(picture.Right, picture.Bottom);
    }
    FLayers.insert(FLayers.begin() + index, std::move(layer));
    LayerMoved(*FLayers[std::size_t(index)], index);
}

// At or below the current index the layers shift past the work layer's place; above it only
// the layer's own pixels come or go.
void TLayerStack::LayerMoved(const TImageLayer& layer, int index) {
    if (index <= FItemIndex) {
        FCompositor.Invalidate();
        if (FWorkLayer && FWorkLayer->Visible()) {
            FChanged = PictureRect();
            return;
        }
    }
    const TRect area = layer.Visible() ? IntersectRect(layer.Bound(), PictureRect()) : TRect{};
    FCompositor.MarkStale(area);
    FChanged = UnionRect(FChanged, area);
}

// ---- Undo and redo -------------------------------------------------------------------------

void TLayerStack::BeginEdit() {
    if (FEditDepth++ > 0)
        return;
    FEdit = std::make_unique<TLayerEdit>(Host());
    FWorkDrawn = {};
}

bool TLayerStack::EndEdit() {
    if (FEditDepth == 0 || --FEditDepth > 0)
        return false;
    std::unique_ptr<TLayerEdit> edit = std::move(FEdit);
    const bool step = edit && edit->Finish();
    if (step)
        FHistory.Push(std::move(edit));
    HistoryChanged();
    return step;
}

// Closing the edit during an unwinding must not raise again: the exception on its way out
// is the one to tell.
TLayerStack::TEditScope::~TEditScope() {
    if (!FOpen)
        return;
    try {
        FStack.EndEdit();
    } catch (...) {
    }
}

bool TLayerStack::TEditScope::End() {
    FOpen = false;
    return FStack.EndEdit();
}

void TLayerStack::HistoryChanged() {
    if (OnHistoryChange)
        OnHistoryChange();
    LayersChanged();
}

void TLayerStack::LayersChanged() {
    std::vector<bool> visible(FLayers.size());
    std::vector<std::string> names(FLayers.size());
    for (std::size_t i = 0; i < FLayers.size(); ++i) {
        visible[i] = FLayers[i]->Visible();
        names[i] = FLayers[i]->Name();
    }
    if (visible == FListedVisible && names == FListedNames && FItemIndex == FListedIndex)
        return;
    FListedVisible = std::move(visible);
    FListedNames = std::move(names);
    FListedIndex = FItemIndex;
    if (OnLayersChange)
        OnLayersChange();
}

void TLayerStack::SaveForUndo(TImageLayer& layer, const TRect& rect) {
    const TRect area = IntersectRect(rect, layer.Bitmap().BoundsRect());
    if (FEdit && !area.IsEmpty())
        FEdit->SavePixels(layer, area);
}

bool TLayerStack::Undo() {
    return CanUndo() && Step(true);
}

bool TLayerStack::Redo() {
    return CanRedo() && Step(false);
}

// A step that raises has left the layers, the current index and the history as they were;
// automatic repaint comes back as it was however the step ends.
bool TLayerStack::Step(bool undo) {
    const TRect picture = PictureRect();
    const bool fixed = FFixed;
    {
        const TRepaintHold hold(FAutoRepaint);
        if (undo)
            FHistory.Undo();
        else
            FHistory.Redo();
    }
    // A whole-picture step may have changed the size or its mode, and so the canvas.
    if (PictureRect() != picture || FFixed != fixed) {
        FitView();
        FChanged = PictureRect();
    }
    if (FAutoRepaint)
        RepaintChanged();
    HistoryChanged();
    return true;
}

// The layers' own notifications of their new size are not counted: a resize is one
// repaint, which shows what changed before it.
// A layer or the composite that cannot get the memory leaves every layer at the old size:
// the ones already grown shrink back within the memory they hold, which cannot fail.
void TLayerStack::ResizePicture(int width, int height) {
    const TRect old = PictureRect();
    const TRect pending = FChanged;
    const TRepaintHold hold(FAutoRepaint);
    std::vector<TImageLayer*> layers;
    for (auto& layer : FLayers)
        layers.push_back(layer.get());
    layers.push_back(FWorkLayer.get());
    std::size_t grown = 0;
    try {
        for (; grown < layers.size(); ++grown)
            layers[grown]->Resize(width, height);
        // The composite too, so that no repaint after the growth needs memory.
        FitComposite();
    } catch (...) {
        for (std::size_t i = 0; i < grown; ++i)
            layers[i]->Resize(old.Right, old.Bottom);
        FChanged = pending;
        throw;
    }
    FChanged = pending;
    FCompositor.Invalidate();
}

// Pixels inside both sizes keep their place in the composite, so only the strips a growing
// picture adds need composing; a canvas that only shrinks changes nothing of the picture.
void TLayerStack::Resize(int width, int height) {
    FViewWidth = width;
    FViewHeight = height;
    const TRect old = PictureRect();
    if (!FFixed && (width > old.Right || height > old.Bottom)) {
        const int pictureWidth = std::max(width, old.Right);
        const int pictureHeight = std::max(height, old.Bottom);
        // What every layer and the work layer would add.
        const std::uint64_t added =
            (FLayers.size() + 1) *
            (RowStride(std::size_t(pictureWidth), 24) * std::uint64_t(pictureHeight) -
             RowStride(std::size_t(old.Right), 24) * std::uint64_t(old.Bottom));
        if (added <= MemoryBudget()) {
            ResizePicture(pictureWidth, pictureHeight);
        } else if (!std::exchange(FGrowRefused, true) && OnGrowRefused) {
            OnGrowRefused();
        }
    }
    const TRect picture = PictureRect();
    if (picture != old) {
        Compose({old.Right, 0, picture.Right, picture.Bottom});
        Compose({0, old.Bottom, std::min(old.Right, picture.Right), picture.Bottom});
    }
    FChanged = IntersectRect(FChanged, picture);
    if (FAutoRepaint)
        RepaintChanged();
}

// A bitmap reports the rectangle its operation touched; a layer shown or hidden changes what
// its bound holds; anything else concerns the whole picture.
void TLayerStack::LayerChange(TObject* sender) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(sender);
    const auto* layer = dynamic_cast<const TImageLayer*>(sender);
    const TRect area = IntersectRect(bitmap  ? bitmap->LastChange()
                                     : layer ? layer->Bound()
                                             : PictureRect(),
                                     PictureRect());
    if (!bitmap && !layer)
        FCompositor.Invalidate();
    else if (sender != &FWorkLayer->Bitmap() && sender != FWorkLayer.get())
        FCompositor.MarkStale(area);
    else if (bitmap && FEditDepth > 0)
        FWorkDrawn = UnionRect(FWorkDrawn, IntersectRect(bitmap->LastChange(), PictureRect()));
    FChanged = UnionRect(FChanged, area);
    if (FAutoRepaint)
        RepaintChanged();
}

// Also the repaint after the stack itself changed (a layer deleted, a file loaded).
void TLayerStack::Repaint() {
    for (auto& layer : FLayers)
        layer->PixelsReplaced();
    FWorkLayer->PixelsReplaced();
    FCompositor.Invalidate();
    FChanged = PictureRect();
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
    Compose(PictureRect());
}

// Only the part the view shows is composed now; the rest is marked stale and composed when
// it comes into view (SetShownRect), so a picture far larger than the view costs per change
// what the view shows of it.
void TLayerStack::Compose(const TRect& area) {
    FitComposite();
    const TRect inside = IntersectRect(area, PictureRect());
    if (inside.IsEmpty())
        return;
    const TRect shown = IntersectRect(inside, FShown);
    ForEachTile(inside, [&](std::size_t index, const TRect& tile) {
        const TRect part = IntersectRect(tile, inside);
        if (IntersectRect(part, FShown) != part)
            FStale[index] = 1;
        else if (IntersectRect(tile, shown) == tile)
            FStale[index] = 0;
    });
    if (!shown.IsEmpty())
        ComposeNow(shown);
}

// The compositor is fed the visible layers, split at the work layer's place while it shows
// over a current layer.
void TLayerStack::ComposeNow(const TRect& area) {
    TComposeLayers layers;
    if (!FWorkLayer->Visible() || !GetLayer(FItemIndex)) {
        layers.Below = VisibleLayers(0, Count() - 1);
    } else {
        layers.Below = VisibleLayers(0, FItemIndex);
        layers.Work = FWorkLayer.get();
        layers.Above = VisibleLayers(FItemIndex + 1, Count() - 1);
    }
    FCompositor.Compose(FCanvas, area, layers);
}

// Neighbouring stale tiles are composed as few large rectangles (runs along a row, runs of
// the same span in the rows below joined): long rows and large areas are what the compositor
// goes fastest on, spread over every core.
void TLayerStack::SetShownRect(const TRect& area) {
    FShown = area;
    FitComposite();
    std::vector<TRect> runs;
    ForEachTile(FShown, [&](std::size_t index, const TRect& tile) {
        // A tile coming into view is composed whole, so that a view moving in small steps
        // composes each tile once rather than its shown part at every step.
        if (!FStale[index])
            return;
        FStale[index] = 0;
        if (!runs.empty() && runs.back().Right == tile.Left && runs.back().Top == tile.Top)
            runs.back().Right = tile.Right;
        else
            runs.push_back(tile);
    });
    std::vector<TRect> areas;
    for (const TRect& run : runs) {
        const auto above = std::find_if(areas.begin(), areas.end(), [&](const TRect& joined) {
            return joined.Left == run.Left && joined.Right == run.Right && joined.Bottom == run.Top;
        });
        if (above != areas.end())
            above->Bottom = run.Bottom;
        else
            areas.push_back(run);
    }
    for (const TRect& part : areas)
        ComposeNow(part);
}

void TLayerStack::SetCheckerBackdrop(bool checker) {
    if (checker == FCompositor.CheckerBackdrop())
        return;
    FCompositor.SetCheckerBackdrop(checker);
    std::fill(FStale.begin(), FStale.end(), std::uint8_t(1));
}

// The composite keeps the picture's size; pixels inside both sizes keep their place, and a
// new part the view does not show is stale until it does.
void TLayerStack::FitComposite() {
    const TRect picture = PictureRect();
    const TRect old = FCanvas.BoundsRect();
    if (old == picture)
        return;
    FCanvas.SetSize(picture.Right, picture.Bottom);
    const int oldColumns =
        std::exchange(FStaleColumns, (picture.Right + StaleWidth - 1) / StaleWidth);
    std::vector<std::uint8_t> stale(std::size_t(FStaleColumns) *
                                    std::size_t((picture.Bottom + StaleHeight - 1) / StaleHeight));
    FStale.swap(stale);
    ForEachTile(picture, [&](std::size_t index, const TRect& tile) {
        const int column = tile.Left / StaleWidth;
        const int row = tile.Top / StaleHeight;
        const bool wasStale = column < oldColumns &&
                              std::size_t(row * oldColumns + column) < stale.size() &&
                              stale[std::size_t(row * oldColumns + column)];
        const bool grown = IntersectRect(tile, old) != tile;
        FStale[index] = wasStale || (grown && IntersectRect(tile, FShown) != tile);
    });
    FCompositor.Invalidate();
}

void TLayerStack::ForEachTile(const TRect& area,
                              const std::function<void(std::size_t, const TRect&)>& visit) const {
    const TRect picture = PictureRect();
    const TRect within = IntersectRect(area, picture);
    if (within.IsEmpty())
        return;
    for (int row = within.Top / StaleHeight; row * StaleHeight < within.Bottom; ++row)
        for (int column = within.Left / StaleWidth; column * StaleWidth < within.Right; ++column) {
            const TRect tile = IntersectRect({column * StaleWidth, row * StaleHeight,
                                              (column + 1) * StaleWidth, (row + 1) * StaleHeight},
                                             picture);
            visit(std::size_t(row * FStaleColumns + column), tile);
        }
}

std::vector<const TImageLayer*> TLayerStack::VisibleLayers(int first, int last) const {
    std::vector<const TImageLayer*> layers;
    for (int index = std::max(first, 0); index <= last && index < Count(); ++index)
        if (FLayers[std::size_t(index)]->Visible())
            layers.push_back(FLayers[std::size_t(index)].get());
    return layers;
}

void TLayerStack::PaintBackground(const TRect& area) {
    FCompositor.PaintBackground(Canvas(), area);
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

void TLayerStack::SaveToFile(const std::string& fileName) {
    SaveLayersToFile(fileName, FLayers);
    FSavedState = FHistory.StateId();
}

void TLayerStack::SaveWith(
    const std::function<void(const std::vector<std::unique_ptr<TImageLayer>>& layers, int width,
                             int height)>& write) {
    write(FLayers, PictureWidth(), PictureHeight());
    FSavedState = FHistory.StateId();
}

void TLayerStack::LoadPicture(TLoadedLayers loaded) {
    const bool fixed = std::exchange(FFixed, true);
    try {
        PutLoaded(std::move(loaded));
    } catch (...) {
        FFixed = fixed;
        throw;
    }
}

void TLayerStack::SaveToStream(TStream& stream) const {
    SaveLayersToStream(stream, FLayers);
}

bool TLayerStack::LoadFromFile(const std::string& fileName) {
    // A fixed size takes the largest record's, however small.
    std::optional<TLoadedLayers> loaded =
        LoadLayersFromFile(fileName, FFixed ? 1 : Width(), FFixed ? 1 : Height());
    if (!loaded)
        return false;
    PutLoaded(std::move(*loaded));
    return true;
}

// The whole file is read and turned into layers before the stack is touched, so a damaged
// file leaves the open picture as it was.
void TLayerStack::LoadFromStream(TStream& stream) {
    PutLoaded(LoadLayersFromStream(stream, FFixed ? 1 : Width(), FFixed ? 1 : Height()));
}

void TLayerStack::PutLoaded(TLoadedLayers loaded) {
    // A fixed size that no record gives a size to stays.
    if (FFixed && loaded.Layers.empty()) {
        loaded.Width = PictureWidth();
        loaded.Height = PictureHeight();
    }
    // The work layer and the composite take the picture's size first, without a repaint of
    // their own (the one below shows it all); if they cannot, the stack is still as it was.
    SizeWorkLayer(loaded.Width, loaded.Height);
    for (auto& layer : loaded.Layers)
        Adopt(*layer);
    FLayers.swap(loaded.Layers);
    // The tools need a current layer: an index that names none takes the top one.
    if (GetLayer(FItemIndex) == nullptr && Count() > 0)
        FItemIndex = Count() - 1;
    // An edit open across the load (a gesture under way) has nothing left to undo.
    FEdit.reset();
    FGrowRefused = false;
    FHistory.Clear();
    FSavedState = FHistory.StateId();
    // The new layers' bounds are found once, now, so that this repaint and every later one
    // reads only what the layers hold.
    for (const auto& layer : FLayers)
        layer->Bound();
    if (FFixed)
        FitView();
    FCompositor.Invalidate();
    FChanged = PictureRect();
    RepaintChanged();
    HistoryChanged();
}

std::unique_ptr<TBitmap> TLayerStack::FlatPicture() const {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf32bit);
    // A bitmap sized before its canvas is used is white.
    picture->SetSize(Width(), Height());
    DrawLayers(picture->Canvas(), ClientRect(), ClientRect());
    return picture;
}

// ---- The picture's size and operations on the whole picture ------------------------------

namespace {

bool ValidSide(int side) {
    return side >= 1 && side <= TLayerStack::MaxPictureSide;
}

} // namespace

void TLayerStack::SetFixedSize(bool fixed) {
    if (fixed == FFixed)
        return;
    FFixed = fixed;
    FitView();
    FChanged = PictureRect();
    RepaintChanged();
}

// Within the size mode, Resize gives the canvas and the picture what the view asked for. A
// picture that cannot get the memory keeps its size and the stack stays whole.
void TLayerStack::FitView() {
    const TRepaintHold hold(FAutoRepaint);
    try {
        Resize(FViewWidth, FViewHeight);
    } catch (const EOutOfMemory&) {
    }
}

void TLayerStack::CheckPictureBudget(std::size_t layers, int width, int height) {
    const std::uint64_t bytes =
        (layers + 1) * RowStride(std::size_t(width), 24) * std::uint64_t(height);
    if (bytes > MemoryBudget())
        throw EOutOfMemory();
}

// The composite follows the work layer's size; when it cannot, the work layer goes back to
// its old size within the memory it holds, which cannot fail.
void TLayerStack::SizeWorkLayer(int width, int height) {
    const TRect old = PictureRect();
    const TRepaintHold hold(FAutoRepaint);
    FWorkLayer->Resize(width, height);
    try {
        FitComposite();
    } catch (...) {
        FWorkLayer->Resize(old.Right, old.Bottom);
        throw;
    }
}

// The layers are swapped whole; the work layer, a scratch surface, and the composite only
// take the size. They go first, since they are the parts that need memory.
void TLayerStack::SwapPicture(TPictureState& state) {
    const TRect old = PictureRect();
    SizeWorkLayer(state.Width, state.Height);
    FLayers.swap(state.Layers);
    state.Width = old.Right;
    state.Height = old.Bottom;
    std::swap(FFixed, state.Fixed);
    FCompositor.Invalidate();
    FChanged = PictureRect();
}

// Every new layer is made before the stack is touched, so that running out of memory on the
// way leaves it as it was; the old layers go into the history unchanged.
void TLayerStack::TransformPicture(
    int width, int height,
    const std::function<std::unique_ptr<TBitmap>(const TBitmap&)>& transform) {
    CheckPictureBudget(FLayers.size(), width, height);
    TPictureState next;
    next.Width = width;
    next.Height = height;
    next.Fixed = true;
    next.Layers.reserve(FLayers.size());
    for (const auto& layer : FLayers) {
        auto changed = std::make_unique<TImageLayer>(transform(std::as_const(*layer).Bitmap()));
        changed->SetVisible(layer->VisibleByte());
        changed->SetName(layer->Name());
        Adopt(*changed);
        next.Layers.push_back(std::move(changed));
    }
    // A refusal of the memory for the new size comes before the edit changes anything.
    TEditScope edit(*this);
    SwapPicture(next);
    if (FEdit)
        FEdit->Add(
            std::make_unique<TPictureChange>(static_cast<TPictureHost&>(*this), std::move(next)));
    FitView();
    FChanged = PictureRect();
    edit.End();
    if (FAutoRepaint)
        RepaintChanged();
}

bool TLayerStack::NewPicture(int width, int height) {
    if (!ValidSide(width) || !ValidSide(height))
        return false;
    CheckPictureBudget(1, width, height);
    TLoadedLayers fresh;
    fresh.Width = width;
    fresh.Height = height;
    fresh.Layers.push_back(std::make_unique<TImageLayer>(width, height));
    LoadPicture(std::move(fresh));
    return true;
}

bool TLayerStack::SetCanvasSize(int width, int height, TAnchor anchor) {
    if (!ValidSide(width) || !ValidSide(height))
        return false;
    const TPoint at = AnchorOffset(anchor, PictureWidth(), PictureHeight(), width, height);
    TransformPicture(width, height, [&](const TBitmap& pixels) {
        return Reframed(pixels, width, height, at.X, at.Y);
    });
    return true;
}

bool TLayerStack::ScalePicture(int width, int height, TResample resample) {
    if (!ValidSide(width) || !ValidSide(height))
        return false;
    TransformPicture(width, height, [&](const TBitmap& pixels) {
        return resample == TResample::Smooth ? ScaledSmooth(pixels, width, height)
                                             : ScaledNearest(pixels, width, height);
    });
    return true;
}

bool TLayerStack::CropPicture(const TRect& rect) {
    const TRect kept = IntersectRect(rect, PictureRect());
    if (kept.IsEmpty())
        return false;
    const int width = int(kept.Width());
    const int height = int(kept.Height());
    TransformPicture(width, height, [&](const TBitmap& pixels) {
        return Reframed(pixels, width, height, -kept.Left, -kept.Top);
    });
    return true;
}

void TLayerStack::FlipHorizontal() {
    TransformPicture(PictureWidth(), PictureHeight(), FlippedHorizontally);
}

void TLayerStack::FlipVertical() {
    TransformPicture(PictureWidth(), PictureHeight(), FlippedVertically);
}

void TLayerStack::RotateClockwise() {
    TransformPicture(PictureHeight(), PictureWidth(), RotatedClockwise);
}

void TLayerStack::RotateCounterClockwise() {
    TransformPicture(PictureHeight(), PictureWidth(), RotatedCounterClockwise);
}

void TLayerStack::RotateHalf() {
    TransformPicture(PictureWidth(), PictureHeight(), RotatedHalf);
}
