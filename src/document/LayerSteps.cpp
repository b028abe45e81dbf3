/*
 * Holds what an edit needs to be undone and redone. A TLayerEdit notes the visibility bytes and
 * current index when it is built, gathers parts while the edit runs, and is closed by Finish,
 * which adds the visibility changes and trims the pixel patches. Undo then runs the parts last to
 * first and Redo first to last, since a part relies on the state its neighbours left. Pixel
 * patches and layer moves keep one state only: they trade it with the layer or the host, so the
 * two directions must alternate.
 */
#include "document/LayerSteps.h"

#include "platform/Errors.h"
#include "platform/PictureLimits.h"
#include "platform/PixelWord.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// ---- TPixelPatch ---------------------------------------------------------------------------

TPixelPatch::TPixelPatch(TImageLayer& layer, const TRect& rect) : FLayer(layer), FRect(rect) {
    if (LayerHasPartialAlpha())
        FBytesPerPixel = 4;
    // The bytes per pixel must be settled before this, as ReadRow fills the buffer in that format.
    FPixels.resize(RowBytes() * std::size_t(rect.Height()));
    for (int y = rect.Top; y < rect.Bottom; ++y)
        ReadRow(y, Kept(y));
}

// One translucent tile part is enough to need the alpha byte for the whole patch.
bool TPixelPatch::LayerHasPartialAlpha() const {
    bool partial = false;
    FLayer.Surface().ForEachTile(FRect, [&partial](const TTilePart& part) {
        partial |= part.Content == TTileContent::Translucent;
    });
    return partial;
}

// Turns the kept pixels from three bytes to four. The new buffer is filled aside and swapped in
// last, so running out of memory leaves the patch as it was.
void TPixelPatch::Widen() {
    std::vector<std::uint8_t> words;
    try {
        words.resize(std::size_t(FRect.Width()) * 4 * std::size_t(FRect.Height()));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    // Pixel 2, for example, moves from bytes 6 to 8 to bytes 8 to 11.
    for (std::size_t i = 0, count = FPixels.size() / 3; i < count; ++i)
        StorePremultiplied(words.data() + i * 4, LoadPixel(FPixels.data() + i * 3));
    FPixels.swap(words);
    FBytesPerPixel = 4;
}

// Reads the layer's present row in the patch's own format, so that Crop can compare it with the
// kept row byte by byte.
void TPixelPatch::ReadRow(int y, std::uint8_t* to) const {
    const TTileSurface& surface = FLayer.Surface();
    if (FBytesPerPixel == 4) {
        for (int x = FRect.Left; x < FRect.Right;) {
            const TConstRowRun run = surface.Read(x, y);
            // A run may go on past the rectangle, while the buffer has room for the rectangle's
            // row only.
            const int count = std::min(run.Count, FRect.Right - x);
            std::memcpy(to, run.Data, std::size_t(count) * 4);
            to += std::size_t(count) * 4;
            x += count;
        }
        return;
    }
    auto cursor = surface.Cursor(y);
    for (int x = FRect.Left; x < FRect.Right; ++x, to += 3)
        StorePixel(to, 3, cursor.Load(x));
}

// Shrinks the patch to the bounding box of the pixels that differ from the layer's present ones.
// False means nothing differs and the patch can be dropped.
bool TPixelPatch::Crop() {
    // A change that brought partial alpha is told only by the alpha bytes.
    if (FBytesPerPixel == 3 && LayerHasPartialAlpha())
        Widen();
    TRect changed;
    const std::size_t bpp = FBytesPerPixel;
    std::vector<std::uint8_t> row(RowBytes());
    for (int y = FRect.Top; y < FRect.Bottom; ++y) {
        const std::uint8_t* kept = Kept(y);
        ReadRow(y, row.data());
        const std::uint8_t* now = row.data();
        const std::size_t bytes = RowBytes();
        if (std::memcmp(kept, now, bytes) == 0)
            continue;
        // The rows are known to differ, so both scans stop inside the row without a bounds check.
        // With 3 bytes per pixel, differing bytes 7 to 13 give pixels 2 to 4: left is FRect.Left +
        // 2 and right, which is exclusive, FRect.Left + 5.
        std::size_t first = 0;
        while (kept[first] == now[first])
            ++first;
        std::size_t last = bytes - 1;
        while (kept[last] == now[last])
            --last;
        const int left = FRect.Left + int(first / bpp);
        const int right = FRect.Left + int(last / bpp) + 1;
        changed = UnionRect(changed, {left, y, right, y + 1});
    }
    if (changed.IsEmpty())
        return false;
    if (changed == FRect)
        return true;
    const std::size_t width = std::size_t(changed.Width()) * bpp;
    std::vector<std::uint8_t> pixels(width * std::size_t(changed.Height()));
    // The offsets still count from the old rectangle, so FRect is replaced only after the copying.
    for (int y = changed.Top; y < changed.Bottom; ++y)
        std::memcpy(pixels.data() + std::size_t(y - changed.Top) * width,
                    Kept(y) + std::size_t(changed.Left - FRect.Left) * bpp, width);
    FPixels.swap(pixels);
    FRect = changed;
    return true;
}

// Exchanges the kept pixels with the layer's, so a second call brings back the state before the
// first.
void TPixelPatch::Swap() {
    TTileSurface& surface = FLayer.Surface();
    // Widening the pixels kept and making every tile of the rectangle the layer's own is all
    // that can fail, so it comes first: an undo refused for want of memory leaves every
    // pixel as it was.
    if (FBytesPerPixel == 3 && LayerHasPartialAlpha())
        Widen();
    constexpr int Side = TTileSurface::TileSide;
    // Each step goes to the next tile border, so a tile is asked for once even when the rectangle
    // starts inside it. With a side of 64, a range from 70 to 200 would be visited at 70, 128 and
    // 192.
    for (int top = FRect.Top; top < FRect.Bottom; top = (top / Side + 1) * Side)
        for (int left = FRect.Left; left < FRect.Right; left = (left / Side + 1) * Side)
            surface.Write(left, top);
    for (int y = FRect.Top; y < FRect.Bottom; ++y) {
        std::uint8_t* kept = Kept(y);
        if (FBytesPerPixel == 4) {
            for (int x = FRect.Left; x < FRect.Right;) {
                const TRowRun run = surface.Write(x, y);
                const int count = std::min(run.Count, FRect.Right - x);
                std::swap_ranges(run.Data, run.Data + std::size_t(count) * 4, kept);
                kept += std::size_t(count) * 4;
                x += count;
            }
            continue;
        }
        auto cursor = surface.Cursor(y);
        for (int x = FRect.Left; x < FRect.Right; ++x, kept += 3) {
            // The layer's pixel is read before the store replaces it, then takes the kept pixel's
            // place.
            const std::uint32_t now = cursor.Load(x);
            cursor.Store(x, LoadPixel(kept));
            StorePixel(kept, 3, now);
        }
    }
    surface.Changed(FRect);
}

// ---- TLayerMove ----------------------------------------------------------------------------

TLayerMove::TLayerMove(TLayerHost& host, int index, std::unique_ptr<TImageLayer> deleted)
    : FHost(host), FIndex(index), FInserted(deleted == nullptr), FHeld(std::move(deleted)) {}

// The result depends on which side holds the layer: its pixels count only while this step has it.
// They are reckoned from width and height alone, so tiles shared with another layer are not
// deducted.
std::size_t TLayerMove::Bytes() const {
    std::size_t bytes = sizeof(*this);
    if (FHeld)
        bytes += sizeof(TImageLayer) + std::size_t(LayerBytes(std::uint64_t(FHeld->Width()),
                                                              std::uint64_t(FHeld->Height())));
    return bytes;
}

void TLayerMove::Move(bool out) {
    if (out)
        FHeld = FHost.TakeLayer(FIndex);
    else
        FHost.PutLayer(FIndex, FHeld);
}

// ---- TVisibilityChange ---------------------------------------------------------------------

void TVisibilityChange::Undo() {
    for (const TChange& change : FChanges)
        change.Layer->SetVisible(change.Before);
}

void TVisibilityChange::Redo() {
    for (const TChange& change : FChanges)
        change.Layer->SetVisible(change.After);
}

// ---- TLayerEdit ----------------------------------------------------------------------------

TLayerEdit::TLayerEdit(TLayerHost& host) : FHost(host), FIndexBefore(host.CurrentIndex()) {
    // With the bytes noted up front, Finish can find visibility changes by comparison, and setting
    // visibility need not record a part.
    for (int index = 0; index < host.LayerCount(); ++index) {
        TImageLayer& layer = host.LayerAt(index);
        FVisibleBefore.push_back({&layer, layer.VisibleByte()});
    }
}

// Must be called before the drawing, because the patch reads the pixels as it is built. A
// rectangle already covered is skipped: the earlier patch has the older pixels.
void TLayerEdit::SavePixels(TImageLayer& layer, const TRect& rect) {
    if (!Keeps(layer, rect))
        Add(std::make_unique<TPixelPatch>(layer, rect));
}

bool TLayerEdit::Keeps(const TImageLayer& layer, const TRect& rect) const {
    return std::any_of(FParts.begin(), FParts.end(), [&](const auto& part) {
        const auto* patch = dynamic_cast<const TPixelPatch*>(part.get());
        // The union equals the patch's rectangle only if rect lies within it. An area covered by
        // two patches together, but by neither alone, is not recognised.
        return patch && &patch->Layer() == &layer &&
               UnionRect(patch->Rect(), rect) == patch->Rect();
    });
}

// Call once the edit's changes are made. False means there is nothing to undo; a changed current
// index alone is enough for true.
bool TLayerEdit::Finish() {
    std::vector<TVisibilityChange::TChange> changes;
    // A layer removed during the edit is still read through its pointer, so the part that took it
    // out must be keeping it alive.
    for (const auto& [layer, before] : FVisibleBefore)
        if (layer->VisibleByte() != before)
            changes.push_back({layer, before, layer->VisibleByte()});
    if (!changes.empty())
        FParts.push_back(std::make_unique<TVisibilityChange>(std::move(changes)));
    FIndexAfter = FHost.CurrentIndex();
    CropPatches();
    return !FParts.empty() || FIndexAfter != FIndexBefore;
}

// A part that raises (a layer put back that cannot grow to the picture's size) has changed
// nothing; the parts before it are turned back, in the opposite order, so the host is as it
// was. Turning back a part just applied needs no memory (a layer goes back where it just came
// from, at the size it has), so it cannot fail in turn. The parts marked what they changed;
// the index is set last.
void TLayerEdit::Undo() {
    const std::size_t count = FParts.size();
    std::size_t done = 0;
    try {
        for (; done < count; ++done)
            FParts[count - 1 - done]->Undo();
    } catch (...) {
        // The part that raised is left out. With three parts, if part 1 raises after part 2 was
        // undone, done is 1 and the loop starts at 2, redoing part 2 alone.
        for (std::size_t i = count - done; i < count; ++i)
            FParts[i]->Redo();
        throw;
    }
    FHost.SetCurrentIndex(FIndexBefore);
}

void TLayerEdit::Redo() {
    std::size_t done = 0;
    try {
        for (; done < FParts.size(); ++done)
            FParts[done]->Redo();
    } catch (...) {
        // Here done is the index of the part that raised, so the decrement comes first and skips
        // it.
        while (done > 0)
            FParts[--done]->Undo();
        throw;
    }
    FHost.SetCurrentIndex(FIndexAfter);
}

// The sum can differ after an undo or redo, as a layer move counts its layer only while holding
// it.
std::size_t TLayerEdit::Bytes() const {
    std::size_t bytes = sizeof(*this);
    for (const auto& part : FParts)
        bytes += part->Bytes();
    return bytes;
}

// A patch with a later one for the same layer stays whole, since the final pixels cannot tell
// whether it is needed. Say a pixel goes from 1 to 2 and back to 1, with a patch taken before each
// change: the first would look unchanged, yet without it undo would stop at 2.
void TLayerEdit::CropPatches() {
    std::vector<std::unique_ptr<THistoryStep>> kept;
    for (auto& part : FParts) {
        auto* patch = dynamic_cast<TPixelPatch*>(part.get());
        const bool alone =
            patch && std::count_if(FParts.begin(), FParts.end(), [&](const auto& other) {
                         // Parts already moved to kept are null here and not counted, so the last
                         // of a layer's patches does get cropped. That is sound: what it leaves
                         // out equals the layer's present pixels.
                         const auto* p = dynamic_cast<const TPixelPatch*>(other.get());
                         return p && &p->Layer() == &patch->Layer();
                     }) == 1;
        if (!alone || patch->Crop())
            kept.push_back(std::move(part));
    }
    FParts.swap(kept);
}

// ---- Steps of the layer commands ---------------------------------------------------------

// Should the put fail all the same, the layer goes back where it came from, so the host is
// as it was.
void TLayerOrder::Move(int from, int to) {
    // The layer is out of the list when it is put back, so to counts positions without it.
    std::unique_ptr<TImageLayer> layer = FHost.TakeLayer(from);
    try {
        FHost.PutLayer(to, layer);
    } catch (...) {
        // A failed put must leave the pointer with the caller, or there would be no layer to put
        // back.
        FHost.PutLayer(from, layer);
        throw;
    }
}
