#include "document/LayerStack.h"

#include "document/LayerComposite.h"
#include "platform/Blitter.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/LayerFile.h"
#include "platform/PixelWord.h"
#include "platform/RowStride.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cstring>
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

TBox BoxOf(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

} // namespace

// ---- History steps ------------------------------------------------------------------------

// Pixels of a rectangle of one layer. Undo and redo both swap them with the layer's: after
// the change they hold the pixels from before it, after an undo the pixels from after it.
// Patches of one edit are swapped newest first on undo and oldest first on redo, so overlaps
// come out right.
class TLayerStack::TPixelPatch : public THistoryStep {
public:
    TPixelPatch(TImageLayer& layer, const TRect& rect) : FLayer(layer), FRect(rect) {
        FPixels.resize(RowBytes() * std::size_t(rect.Height()));
        for (int y = rect.Top; y < rect.Bottom; ++y)
            std::memcpy(Kept(y), Row(y), RowBytes());
    }
    const TImageLayer& Layer() const { return FLayer; }
    const TRect& Rect() const { return FRect; }

    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    std::size_t Bytes() const override { return sizeof(*this) + FPixels.size(); }

    // Narrows the patch to the pixels that differ from the layer's now; false when none do.
    bool Crop() {
        TRect changed;
        for (int y = FRect.Top; y < FRect.Bottom; ++y) {
            const std::uint8_t* kept = Kept(y);
            const std::uint8_t* now = Row(y);
            const std::size_t bytes = RowBytes();
            if (std::memcmp(kept, now, bytes) == 0)
                continue;
            std::size_t first = 0;
            while (kept[first] == now[first])
                ++first;
            std::size_t last = bytes - 1;
            while (kept[last] == now[last])
                --last;
            const int left = FRect.Left + int(first / 3);
            const int right = FRect.Left + int(last / 3) + 1;
            changed = UnionRect(changed, {left, y, right, y + 1});
        }
        if (changed.IsEmpty())
            return false;
        if (changed == FRect)
            return true;
        std::vector<std::uint8_t> pixels(std::size_t(changed.Width()) * 3 *
                                         std::size_t(changed.Height()));
        for (int y = changed.Top; y < changed.Bottom; ++y)
            std::memcpy(pixels.data() +
                            std::size_t(y - changed.Top) * std::size_t(changed.Width()) * 3,
                        Kept(y) + std::size_t(changed.Left - FRect.Left) * 3,
                        std::size_t(changed.Width()) * 3);
        FPixels.swap(pixels);
        FRect = changed;
        return true;
    }

private:
    std::size_t RowBytes() const { return std::size_t(FRect.Width()) * 3; }
    std::uint8_t* Kept(int y) { return FPixels.data() + std::size_t(y - FRect.Top) * RowBytes(); }
    std::uint8_t* Row(int y) { return FLayer.Bitmap().ScanLine(y) + std::size_t(FRect.Left) * 3; }
    void Swap() {
        for (int y = FRect.Top; y < FRect.Bottom; ++y)
            std::swap_ranges(Kept(y), Kept(y) + RowBytes(), Row(y));
        FLayer.Bitmap().Changed(FRect);
    }

    TImageLayer& FLayer;
    TRect FRect;
    std::vector<std::uint8_t> FPixels;
};

// A layer inserted into or deleted from the stack. The step holds the layer while it is out
// of the stack, and keeps holding it when putting it back fails.
class TLayerStack::TLayerMove : public THistoryStep {
public:
    TLayerMove(TLayerStack& stack, int index, std::unique_ptr<TImageLayer> deleted)
        : FStack(stack), FIndex(index), FInserted(deleted == nullptr), FHeld(std::move(deleted)) {
        const TBitmap& bitmap = FHeld ? FHeld->Bitmap() : stack.GetLayer(index)->Bitmap();
        FLayerBytes = bitmap.Stride() * std::size_t(bitmap.Height());
    }
    void Undo() override { Move(FInserted); }
    void Redo() override { Move(!FInserted); }
    std::size_t Bytes() const override { return sizeof(*this) + FLayerBytes; }

private:
    void Move(bool out) {
        if (out)
            FHeld = FStack.TakeLayer(FIndex);
        else
            FStack.PutLayer(FIndex, FHeld);
    }

    TLayerStack& FStack;
    int FIndex;
    bool FInserted;
    std::unique_ptr<TImageLayer> FHeld;
    std::size_t FLayerBytes = 0;
};

class TLayerStack::TVisibilityChange : public THistoryStep {
public:
    struct TChange {
        TImageLayer* Layer;
        std::uint8_t Before;
        std::uint8_t After;
    };
    explicit TVisibilityChange(std::vector<TChange> changes) : FChanges(std::move(changes)) {}
    void Undo() override {
        for (const TChange& change : FChanges)
            change.Layer->SetVisible(change.Before);
    }
    void Redo() override {
        for (const TChange& change : FChanges)
            change.Layer->SetVisible(change.After);
    }
    std::size_t Bytes() const override { return sizeof(*this) + FChanges.size() * sizeof(TChange); }

private:
    std::vector<TChange> FChanges;
};

// One user action: its parts in the order they happened, and the current index before and
// after it.
class TLayerStack::TEdit : public THistoryStep {
public:
    explicit TEdit(TLayerStack& stack) : FStack(stack), FIndexBefore(stack.FItemIndex) {
        for (const auto& layer : stack.FLayers)
            FVisibleBefore.push_back({layer.get(), layer->VisibleByte()});
    }

    void Add(std::unique_ptr<THistoryStep> part) { FParts.push_back(std::move(part)); }

    // A later change inside a rectangle an earlier patch of the same layer already keeps
    // needs no patch of its own: undoing the earlier one restores it.
    bool Keeps(const TImageLayer& layer, const TRect& rect) const {
        return std::any_of(FParts.begin(), FParts.end(), [&](const auto& part) {
            const auto* patch = dynamic_cast<const TPixelPatch*>(part.get());
            return patch && &patch->Layer() == &layer &&
                   UnionRect(patch->Rect(), rect) == patch->Rect();
        });
    }

    // Completes the step when the edit closes; false when it changed nothing.
    bool Finish() {
        std::vector<TVisibilityChange::TChange> changes;
        for (const auto& [layer, before] : FVisibleBefore)
            if (layer->VisibleByte() != before)
                changes.push_back({layer, before, layer->VisibleByte()});
        if (!changes.empty())
            FParts.push_back(std::make_unique<TVisibilityChange>(std::move(changes)));
        FIndexAfter = FStack.FItemIndex;
        CropPatches();
        return !FParts.empty() || FIndexAfter != FIndexBefore;
    }

    // A part that raises (a layer put back that cannot grow to the picture's size) has
    // changed nothing; the parts before it are turned back, in the opposite order, so the
    // stack is as it was. Turning back a part just applied needs no memory (a layer goes
    // back where it just came from, at the size it has), so it cannot fail in turn.
    void Undo() override {
        const std::size_t count = FParts.size();
        std::size_t done = 0;
        try {
            for (; done < count; ++done)
                FParts[count - 1 - done]->Undo();
        } catch (...) {
            for (std::size_t i = count - done; i < count; ++i)
                FParts[i]->Redo();
            throw;
        }
        SetIndex(FIndexBefore);
    }
    void Redo() override {
        std::size_t done = 0;
        try {
            for (; done < FParts.size(); ++done)
                FParts[done]->Redo();
        } catch (...) {
            while (done > 0)
                FParts[--done]->Undo();
            throw;
        }
        SetIndex(FIndexAfter);
    }
    std::size_t Bytes() const override {
        std::size_t bytes = sizeof(*this);
        for (const auto& part : FParts)
            bytes += part->Bytes();
        return bytes;
    }

private:
    // The parts marked what they changed; another current index moves the work layer's place.
    void SetIndex(int index) {
        if (std::exchange(FStack.FItemIndex, index) != index)
            FStack.FSplitValid = false;
    }

    // Only a layer's single patch may shrink to what changed: with several, an earlier one
    // must also restore what a later one changed back.
    void CropPatches() {
        std::vector<std::unique_ptr<THistoryStep>> kept;
        for (auto& part : FParts) {
            auto* patch = dynamic_cast<TPixelPatch*>(part.get());
            const bool alone =
                patch && std::count_if(FParts.begin(), FParts.end(), [&](const auto& other) {
                             const auto* p = dynamic_cast<const TPixelPatch*>(other.get());
                             return p && &p->Layer() == &patch->Layer();
                         }) == 1;
            if (!alone || patch->Crop())
                kept.push_back(std::move(part));
        }
        FParts.swap(kept);
    }

    TLayerStack& FStack;
    std::vector<std::unique_ptr<THistoryStep>> FParts;
    std::vector<std::pair<TImageLayer*, std::uint8_t>> FVisibleBefore;
    int FIndexBefore;
    int FIndexAfter = 0;
};

TLayerStack::TLayerStack() {
    FCanvas.SetPixelFormat(pf32bit);
    AddLayer();
    FItemIndex = 0;
    FWorkLayer = NewLayer();
    FWorkLayer->SetVisible(false);
    CreateBackground();
    FAutoRepaint = true;
    // The first layer is where the history starts, not a step of it.
    FHistory.Clear();
    FSavedState = FHistory.StateId();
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
    layer.PixelsReplaced();
}

// A new layer knows it is empty; only its notifications need to reach the stack.
std::unique_ptr<TImageLayer> TLayerStack::NewLayer() {
    // The work layer is the last to be made and gives every later layer the picture's size.
    const TRect size = FWorkLayer ? PictureRect() : ClientRect();
    auto layer = std::make_unique<TImageLayer>(size.Right, size.Bottom);
    layer->SetOnChange([this](TObject* sender) { LayerChange(sender); });
    return layer;
}

int TLayerStack::AddLayer() {
    return InsertLayer(Count()) ? Count() - 1 : -1;
}

bool TLayerStack::InsertLayer(int index) {
    if (index < 0 || index > Count())
        return false;
    BeginEdit();
    FLayers.insert(FLayers.begin() + index, NewLayer());
    LayerMoved(*FLayers[std::size_t(index)], index);
    if (FEdit)
        FEdit->Add(std::make_unique<TLayerMove>(*this, index, nullptr));
    EndEdit();
    return true;
}

bool TLayerStack::DeleteLayer(int index) {
    const bool valid = index >= 0 && index < Count();
    if (valid) {
        BeginEdit();
        std::unique_ptr<TImageLayer> layer = TakeLayer(index);
        if (FEdit)
            FEdit->Add(std::make_unique<TLayerMove>(*this, index, std::move(layer)));
        EndEdit();
        RepaintChanged();
    } else {
        Repaint();
    }
    return valid;
}

void TLayerStack::Clear() {
    BeginEdit();
    for (int index = Count() - 1; index >= 0; --index)
        DeleteLayer(index);
    EndEdit();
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
        FSplitValid = false;
        if (FWorkLayer && FWorkLayer->Visible()) {
            FChanged = ClientRect();
            return;
        }
    }
    const TRect area = layer.Visible() ? IntersectRect(layer.Bound(), ClientRect()) : TRect{};
    FSplitStale = UnionRect(FSplitStale, area);
    FChanged = UnionRect(FChanged, area);
}

// ---- Undo and redo -------------------------------------------------------------------------

void TLayerStack::BeginEdit() {
    if (FEditDepth++ > 0)
        return;
    FEdit = std::make_unique<TEdit>(*this);
    FWorkDrawn = {};
}

bool TLayerStack::EndEdit() {
    if (FEditDepth == 0 || --FEditDepth > 0)
        return false;
    std::unique_ptr<TEdit> edit = std::move(FEdit);
    const bool step = edit && edit->Finish();
    if (step)
        FHistory.Push(std::move(edit));
    HistoryChanged();
    return step;
}

void TLayerStack::HistoryChanged() const {
    if (OnHistoryChange)
        OnHistoryChange();
}

void TLayerStack::SaveForUndo(TImageLayer& layer, const TRect& rect) {
    const TRect area = IntersectRect(rect, layer.Bitmap().BoundsRect());
    if (!FEdit || area.IsEmpty() || FEdit->Keeps(layer, area))
        return;
    FEdit->Add(std::make_unique<TPixelPatch>(layer, area));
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
    {
        const TRepaintHold hold(FAutoRepaint);
        if (undo)
            FHistory.Undo();
        else
            FHistory.Redo();
    }
    if (FAutoRepaint)
        RepaintChanged();
    HistoryChanged();
    return true;
}

// The layers' own notifications of their new size are not counted: a resize is one
// repaint, which shows what changed before it.
// A layer that cannot get the memory leaves every layer at the old size: the ones already
// grown shrink back within the memory they hold, which cannot fail.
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
    } catch (...) {
        for (std::size_t i = 0; i < grown; ++i)
            layers[i]->Resize(old.Right, old.Bottom);
        FChanged = pending;
        throw;
    }
    FChanged = pending;
    FSplitValid = false;
}

// Pixels inside both sizes keep their place in the picture shown, so only the strips a
// growing canvas uncovers need composing; a canvas that only shrinks moves nothing of the
// layers.
void TLayerStack::Resize(int width, int height) {
    const TRect old = ClientRect();
    // The picture first: a picture larger than the canvas is a state like any other.
    const TRect picture = PictureRect();
    if (width > picture.Right || height > picture.Bottom) {
        const int pictureWidth = std::max(width, picture.Right);
        const int pictureHeight = std::max(height, picture.Bottom);
        // What every layer and the work layer would add.
        const std::uint64_t added =
            (FLayers.size() + 1) *
            (RowStride(std::size_t(pictureWidth), 24) * std::uint64_t(pictureHeight) -
             RowStride(std::size_t(picture.Right), 24) * std::uint64_t(picture.Bottom));
        if (added <= MemoryBudget()) {
            ResizePicture(pictureWidth, pictureHeight);
        } else {
            width = std::min(width, picture.Right);
            height = std::min(height, picture.Bottom);
            if (!std::exchange(FGrowRefused, true) && OnGrowRefused)
                OnGrowRefused();
        }
    }
    FCanvas.SetSize(width, height);
    if (old != ClientRect())
        FSplitValid = false;
    Compose({old.Right, 0, width, height});
    Compose({0, old.Bottom, std::min(old.Right, width), height});
    FChanged = IntersectRect(FChanged, ClientRect());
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
                                             : ClientRect(),
                                     ClientRect());
    if (!bitmap && !layer)
        FSplitValid = false;
    else if (sender != &FWorkLayer->Bitmap() && sender != FWorkLayer.get())
        FSplitStale = UnionRect(FSplitStale, area);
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
    TCanvas& canvas = Canvas();
    if (!FWorkLayer->Visible() || !GetLayer(FItemIndex)) {
        const TBrush brush = canvas.Brush;
        canvas.Brush.SetStyle(bsSolid);
        canvas.Brush.SetBitmap(FBackground.get());
        ComposeLayers(canvas, area, VisibleLayers(0, Count() - 1));
        canvas.Brush = brush;
        return;
    }
    ComposeSplit();
    const std::uint32_t key = KeyWord(clKeyColor);
    TBitmap& picture = FCanvas;
    Blit(picture, BoxOf(area), FBelow, area, TKeyMode::Copy, NoKey, 0);
    const TRect work = IntersectRect(FWorkLayer->CheapBound(), area);
    Blit(picture, BoxOf(work), FWorkLayer->Bitmap(), work, TKeyMode::Skip, key, 0);
    TRect above;
    for (const TImageLayer* layer : VisibleLayers(FItemIndex + 1, Count() - 1))
        above = UnionRect(above, IntersectRect(layer->CheapBound(), area));
    Blit(picture, BoxOf(above), FAbove, above, TKeyMode::Skip, key, 0);
}

// The same order as DrawLayers, cut at the work layer's place.
void TLayerStack::ComposeSplit() {
    if (!FSplitValid || FBelow.Width() != Width() || FBelow.Height() != Height()) {
        for (TBitmap* part : {&FBelow, &FAbove}) {
            part->SetPixelFormat(pf32bit);
            part->SetSize(Width(), Height());
        }
        FBelow.Canvas().Brush.SetBitmap(FBackground.get());
        FAbove.Canvas().Brush.SetColor(clKeyColor);
        FSplitStale = ClientRect();
    }
    const TRect stale = IntersectRect(std::exchange(FSplitStale, TRect{}), ClientRect());
    FSplitValid = true;
    if (stale.IsEmpty())
        return;
    ComposeLayers(FBelow.Canvas(), stale, VisibleLayers(0, FItemIndex));
    ComposeLayers(FAbove.Canvas(), stale, VisibleLayers(FItemIndex + 1, Count() - 1));
}

std::vector<const TImageLayer*> TLayerStack::VisibleLayers(int first, int last) const {
    std::vector<const TImageLayer*> layers;
    for (int index = std::max(first, 0); index <= last && index < Count(); ++index)
        if (FLayers[std::size_t(index)]->Visible())
            layers.push_back(FLayers[std::size_t(index)].get());
    return layers;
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

void TLayerStack::SaveToFile(const std::string& fileName) {
    ReplaceFile(fileName, true, [this](TStream& stream) { SaveToStream(stream); });
    FSavedState = FHistory.StateId();
}

void TLayerStack::SaveToStream(TStream& stream) const {
    std::vector<TLayerSource> layers;
    layers.reserve(FLayers.size());
    for (const auto& layer : FLayers)
        layers.push_back({layer->VisibleByte(), &layer->Bitmap()});
    WriteLayerFile(stream, layers);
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
    // The reader gives every record the same size, at least the canvas's.
    const int width = records.empty() ? Width() : records.front().Bitmap->Width();
    const int height = records.empty() ? Height() : records.front().Bitmap->Height();
    std::vector<std::unique_ptr<TImageLayer>> layers;
    layers.reserve(records.size());
    // Each record's picture becomes its layer's pixels as it is.
    for (TLayerRecord& record : records) {
        auto layer = std::make_unique<TImageLayer>(std::move(record.Bitmap));
        layer->SetVisible(record.Visible);
        layers.push_back(std::move(layer));
    }
    // The work layer takes the picture's size first, without a repaint of its own (the one
    // below shows it all); if it cannot, the stack is still as it was.
    {
        const TRepaintHold hold(FAutoRepaint);
        FWorkLayer->Resize(width, height);
    }
    for (auto& layer : layers)
        Adopt(*layer);
    FLayers.swap(layers);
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
    FSplitValid = false;
    FChanged = ClientRect();
    RepaintChanged();
    HistoryChanged();
}

void TLayerStack::SaveImageToFile(const std::string& fileName) const {
    const std::unique_ptr<TBitmap> picture = FlatPicture();
    ReplaceFile(fileName, false, [&picture](TStream& stream) { picture->SaveToStream(stream); });
}

std::unique_ptr<TBitmap> TLayerStack::FlatPicture() const {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf32bit);
    // A bitmap sized before its canvas is used is white.
    picture->SetSize(Width(), Height());
    DrawLayers(picture->Canvas(), ClientRect(), ClientRect());
    return picture;
}
