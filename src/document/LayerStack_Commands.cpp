// The layer commands of TLayerStack: moving, duplicating, merging and renaming layers, each
// one step of the history.

#include "document/LayerStack.h"
#include "document/LayerSteps.h"
#include "platform/PictureLimits.h"

#include <algorithm>
#include <utility>

// Opens one edit with automatic repaint held off. Done shows what changed in one repaint,
// then closes the edit, which tells the history's and the list's listeners. A command that
// raises before Done still closes its edit, so the history goes on working; the parts it
// recorded undo what it changed.
class TLayerStack::TCommand {
public:
    explicit TCommand(TLayerStack& stack)
        : FStack(stack), FAutoRepaint(std::exchange(stack.FAutoRepaint, false)) {
        FStack.BeginEdit();
    }
    ~TCommand() {
        if (FDone)
            return;
        FStack.FAutoRepaint = FAutoRepaint;
        try {
            FStack.EndEdit();
        } catch (...) {
            // The exception on its way out is the one to tell.
        }
    }
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    void Done() {
        FDone = true;
        FStack.FAutoRepaint = FAutoRepaint;
        if (FAutoRepaint)
            FStack.RepaintChanged();
        FStack.EndEdit();
    }

private:
    TLayerStack& FStack;
    bool FAutoRepaint;
    bool FDone = false;
};

void TLayerStack::RemoveLayer(int index) {
    std::unique_ptr<TImageLayer> layer = TakeLayer(index);
    if (FEdit)
        FEdit->Add(std::make_unique<TLayerMove>(Host(), index, std::move(layer)));
}

// Taking the layer out and putting it back needs no memory: it has the picture's size and
// the list its room.
bool TLayerStack::MoveLayer(int from, int to) {
    if (!GetLayer(from) || !GetLayer(to) || from == to)
        return false;
    const TImageLayer* current = GetLayer(FItemIndex);
    TCommand command(*this);
    std::unique_ptr<TImageLayer> layer = TakeLayer(from);
    PutLayer(to, layer);
    if (FEdit)
        FEdit->Add(std::make_unique<TLayerOrder>(Host(), from, to));
    for (int index = 0; index < Count(); ++index)
        if (FLayers[std::size_t(index)].get() == current)
            SetItemIndex(index);
    command.Done();
    return true;
}

// The copy's memory is had before anything changes, so running out of it is told here and
// not at the copy's first stroke.
bool TLayerStack::DuplicateLayer() {
    const TImageLayer* source = GetLayer(FItemIndex);
    if (!source || Count() >= MaxLayerCount)
        return false;
    // The copy's own grid is the memory a duplicate takes; its tiles are the source's, shared.
    auto pixels = std::make_unique<TTileSurface>(source->Width(), source->Height());
    pixels->Assign(source->Surface());
    auto copy = std::make_unique<TImageLayer>(std::move(pixels));
    copy->SetVisible(source->VisibleByte());
    copy->SetName(source->Name());
    copy->SetOpacity(source->Opacity());
    copy->SetMode(source->Mode());
    copy->SetOnChange([this](TObject* sender) { LayerChange(sender); });

    const int index = FItemIndex + 1;
    TCommand command(*this);
    PutLayer(index, copy);
    if (FEdit)
        FEdit->Add(std::make_unique<TLayerMove>(Host(), index, nullptr));
    SetItemIndex(index);
    command.Done();
    return true;
}

bool TLayerStack::CanMergeDown() const {
    return GetLayer(FItemIndex) != nullptr && FItemIndex > 0;
}

// Only the upper layer's bound can hold pixels to copy, so only that much of the lower
// layer is kept for undo.
bool TLayerStack::MergeDown() {
    if (!CanMergeDown())
        return false;
    const int index = FItemIndex;
    const TImageLayer& upper = *FLayers[std::size_t(index)];
    TImageLayer& lower = *FLayers[std::size_t(index - 1)];
    const TRect area = upper.Bound();
    TCommand command(*this);
    SaveForUndo(lower, area);
    if (!area.IsEmpty())
        upper.DrawTo(lower.GetCanvas(), area, area);
    RemoveLayer(index);
    SetItemIndex(index - 1);
    command.Done();
    return true;
}

bool TLayerStack::CanFlattenVisible() const {
    return VisibleLayers(FLayers).size() >= 2;
}

// The layers above the lowest visible one are drawn onto it in order, then taken out from
// the top down, so the indices still to be taken stay right.
bool TLayerStack::FlattenVisible() {
    std::vector<int> visible;
    for (int index = 0; index < Count(); ++index)
        if (FLayers[std::size_t(index)]->Visible())
            visible.push_back(index);
    if (visible.size() < 2)
        return false;
    TImageLayer& base = *FLayers[std::size_t(visible.front())];
    TRect area;
    for (std::size_t i = 1; i < visible.size(); ++i)
        area = UnionRect(area, FLayers[std::size_t(visible[i])]->Bound());
    TCommand command(*this);
    SaveForUndo(base, area);
    // One keep over all the drawings: a refusal part-way leaves base as it was.
    const TTileSurface::TKeep keep(base.Surface());
    for (std::size_t i = 1; i < visible.size(); ++i) {
        const TImageLayer& layer = *FLayers[std::size_t(visible[i])];
        const TRect bound = layer.Bound();
        if (!bound.IsEmpty())
            layer.DrawTo(base.GetCanvas(), bound, bound);
    }
    for (std::size_t i = visible.size() - 1; i >= 1; --i)
        RemoveLayer(visible[i]);
    SetItemIndex(visible.front());
    command.Done();
    return true;
}

// A name changes no pixel, so nothing is repainted; the edit's end tells the list.
bool TLayerStack::RenameLayer(int index, const std::string& name) {
    TImageLayer* layer = GetLayer(index);
    if (!layer || layer->Name() == name)
        return false;
    TEditScope edit(*this);
    if (FEdit)
        FEdit->Add(std::make_unique<TLayerRename>(*layer, layer->Name(), name));
    layer->SetName(name);
    edit.End();
    return true;
}

bool TLayerStack::SetLayerProperties(int index, const std::string& name, int opacity,
                                     TBlendMode mode) {
    TImageLayer* layer = GetLayer(index);
    opacity = std::clamp(opacity, 0, 255);
    if (!layer || (layer->Name() == name && layer->Opacity() == opacity && layer->Mode() == mode))
        return false;
    if (layer->Opacity() == opacity && layer->Mode() == mode)
        return RenameLayer(index, name);
    TCommand command(*this);
    if (layer->Name() != name) {
        if (FEdit)
            FEdit->Add(std::make_unique<TLayerRename>(*layer, layer->Name(), name));
        layer->SetName(name);
    }
    if (FEdit)
        FEdit->Add(std::make_unique<TLayerLook>(*layer,
                                                TLayerLook::TLook{layer->Opacity(), layer->Mode()},
                                                TLayerLook::TLook{opacity, mode}));
    layer->SetOpacity(opacity);
    layer->SetMode(mode);
    command.Done();
    return true;
}

void TLayerStack::SetLayerNames(std::vector<std::string> names) {
    const std::size_t named = std::min(FLayers.size(), names.size());
    for (std::size_t i = 0; i < named; ++i)
        FLayers[i]->SetName(std::move(names[i]));
    LayersChanged();
}
