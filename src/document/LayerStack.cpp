#include "document/LayerStack.h"

#include "document/LayerStackFile.h"
#include "document/LayerSteps.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"

#include <algorithm>
#include <optional>
#include <utility>

TLayerStack::TLayerStack() {
    AddLayer();
    FItemIndex = 0;
    FWorkLayer = NewLayer();
    FWorkLayer->SetVisible(false);
    // A gesture redraws the work layer at every move, so a drawing on it refused part-way
    // needs no tiles kept for it.
    FWorkLayer->Surface().SetScratch(true);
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
        FComposite.Invalidate();
        // Inside an edit its end tells.
        if (FEditDepth == 0)
            LayersChanged();
    }
}

// The parts the edit undid or redid marked what they changed; another current index moves
// the work layer's place.
void TLayerStack::SetCurrentIndex(int index) {
    if (std::exchange(FItemIndex, index) != index)
        FComposite.Invalidate();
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
    if (layer->BoundsRect() != picture) {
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
        FComposite.Invalidate();
        if (FWorkLayer && FWorkLayer->Visible()) {
            FChanged = PictureRect();
            return;
        }
    }
    const TRect area = layer.Visible() ? IntersectRect(layer.Bound(), PictureRect()) : TRect{};
    FComposite.MarkStale(area);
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
    const TRect area = IntersectRect(rect, layer.BoundsRect());
    if (FEdit && !area.IsEmpty())
        FEdit->SavePixels(layer, area);
}

void TLayerStack::AddStep(std::unique_ptr<THistoryStep> step) {
    if (FEdit) {
        FEdit->Add(std::move(step));
        return;
    }
    FHistory.Push(std::move(step));
    HistoryChanged();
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
    const bool fixed = FFrame.FixedSize();
    {
        const TRepaintHold hold(FAutoRepaint);
        if (undo)
            FHistory.Undo();
        else
            FHistory.Redo();
    }
    // A whole-picture step may have changed the size or its mode, and so the canvas.
    if (PictureRect() != picture || FFrame.FixedSize() != fixed) {
        FFrame.Fit();
        FChanged = PictureRect();
    }
    if (FAutoRepaint)
        RepaintChanged();
    HistoryChanged();
    return true;
}

// The layers' own notifications of their new size are not counted: a resize is one
// repaint, which shows what changed before it.
// A layer or the composite that cannot get the memory leaves every layer as it was: the ones
// already resized take back the tiles they had, which needs no memory.
void TLayerStack::ResizePicture(int width, int height) {
    const TRect pending = FChanged;
    const TRepaintHold hold(FAutoRepaint);
    std::vector<TImageLayer*> layers;
    for (auto& layer : FLayers)
        layers.push_back(layer.get());
    layers.push_back(FWorkLayer.get());
    std::vector<std::unique_ptr<TTileSurface>> kept;
    kept.reserve(layers.size());
    for (TImageLayer* layer : layers)
        kept.push_back(layer->Surface().Share());
    std::size_t resized = 0;
    try {
        for (; resized < layers.size(); ++resized)
            layers[resized]->Resize(width, height);
        // The composite too, so that no repaint after the growth needs memory.
        FComposite.Fit();
    } catch (...) {
        for (std::size_t i = 0; i < resized; ++i)
            layers[i]->TakeBack(*kept[i]);
        FChanged = pending;
        throw;
    }
    FChanged = pending;
    FComposite.Invalidate();
}

// Pixels inside both sizes keep their place in the composite, so only the strips a growing
// picture adds need composing; a canvas that only shrinks changes nothing of the picture.
void TLayerStack::ShowResize(const TRect& old) {
    const TRect picture = PictureRect();
    if (picture != old) {
        FComposite.Compose({old.Right, 0, picture.Right, picture.Bottom});
        FComposite.Compose({0, old.Bottom, std::min(old.Right, picture.Right), picture.Bottom});
    }
    FChanged = IntersectRect(FChanged, picture);
    if (FAutoRepaint)
        RepaintChanged();
}

// A surface reports the rectangle its operation touched; a layer shown or hidden changes what
// its bound holds; anything else concerns the whole picture.
void TLayerStack::LayerChange(TObject* sender) {
    const auto* bitmap = dynamic_cast<const TTileSurface*>(sender);
    const auto* layer = dynamic_cast<const TImageLayer*>(sender);
    const TRect area = IntersectRect(bitmap  ? bitmap->LastChange()
                                     : layer ? layer->Bound()
                                             : PictureRect(),
                                     PictureRect());
    if (!bitmap && !layer)
        FComposite.Invalidate();
    else if (sender != &FWorkLayer->Surface() && sender != FWorkLayer.get())
        FComposite.MarkStale(area);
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
    FComposite.Invalidate();
    FChanged = PictureRect();
    RepaintChanged();
}

void TLayerStack::RepaintChanged() {
    FComposite.Repaint(std::exchange(FChanged, TRect{}));
}

// ---- Files -------------------------------------------------------------------------------

void TLayerStack::SaveWith(
    const std::function<void(const std::vector<std::unique_ptr<TImageLayer>>& layers, int width,
                             int height)>& write) {
    write(FLayers, PictureWidth(), PictureHeight());
    FSavedState = FHistory.StateId();
}

void TLayerStack::LoadPicture(TLoadedLayers loaded) {
    const bool fixed = std::exchange(FFrame.FFixed, true);
    try {
        LoadLayers(std::move(loaded));
    } catch (...) {
        FFrame.FFixed = fixed;
        throw;
    }
}

void TLayerStack::LoadLayers(TLoadedLayers loaded) {
    // A fixed size that no record gives a size to stays.
    if (FFrame.FixedSize() && loaded.Layers.empty()) {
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
    FFrame.FGrowRefused = false;
    FHistory.Clear();
    FSavedState = FHistory.StateId();
    // The new layers' bounds are found once, now, so that this repaint and every later one
    // reads only what the layers hold.
    for (const auto& layer : FLayers)
        layer->Bound();
    if (FFrame.FixedSize())
        FFrame.Fit();
    FComposite.Invalidate();
    FChanged = PictureRect();
    RepaintChanged();
    HistoryChanged();
}

// The composite follows the work layer's size; when it cannot, the work layer takes back the
// tiles it had, which needs no memory.
void TLayerStack::SizeWorkLayer(int width, int height) {
    const TRepaintHold hold(FAutoRepaint);
    const std::unique_ptr<TTileSurface> old = FWorkLayer->Surface().Share();
    FWorkLayer->Resize(width, height);
    try {
        FComposite.Fit();
    } catch (...) {
        FWorkLayer->TakeBack(*old);
        throw;
    }
}

// The layers are swapped whole; the work layer, a scratch surface, and the composite only
// take the size. They go first, since they are the parts that need memory.
void TLayerStack::SwapLayers(TPictureState& state) {
    const TRect old = PictureRect();
    SizeWorkLayer(state.Width, state.Height);
    FLayers.swap(state.Layers);
    state.Width = old.Right;
    state.Height = old.Bottom;
    FComposite.Invalidate();
    FChanged = PictureRect();
}
