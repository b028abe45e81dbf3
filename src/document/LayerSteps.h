#pragma once
// The undo steps of a layer document: pixels of a layer, a layer inserted or deleted,
// visibilities, and the edit that makes one user action of them. They act on the document
// only through TLayerHost (LayerHost.h).

#include "document/History.h"
#include "document/ImageLayer.h"
#include "document/LayerHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Pixels of a rectangle of one layer. Undo and redo both swap them with the layer's: after
// the change they hold the pixels from before it, after an undo the pixels from after it.
// Patches of one edit are swapped newest first on undo and oldest first on redo, so overlaps
// come out right. Swapping notifies the layer's surface of the rectangle.
// While the rectangle holds only transparent and opaque pixels a patch keeps three bytes a
// pixel, the key colour standing for transparency; once either side holds partial alpha it
// keeps the four bytes of each premultiplied pixel.
class TPixelPatch : public THistoryStep {
public:
    // Keeps the pixels of layer within rect (inside the layer) as they are now.
    TPixelPatch(TImageLayer& layer, const TRect& rect);
    const TImageLayer& Layer() const { return FLayer; }
    const TRect& Rect() const { return FRect; }

    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    std::size_t Bytes() const override { return sizeof(*this) + FPixels.size(); }

    // Narrows the patch to the pixels that differ from the layer's now; false when none do.
    bool Crop();

private:
    std::size_t RowBytes() const { return std::size_t(FRect.Width()) * FBytesPerPixel; }
    std::uint8_t* Kept(int y) { return FPixels.data() + std::size_t(y - FRect.Top) * RowBytes(); }
    // The layer's pixel words of row y within the rectangle, read or written.
    void ReadRow(int y, std::uint8_t* to) const;
    void Swap();
    // Whether the layer's pixels in the rectangle hold partial alpha now.
    bool LayerHasPartialAlpha() const;
    // Turns three-byte pixels into premultiplied words.
    void Widen();

    TImageLayer& FLayer;
    TRect FRect;
    std::size_t FBytesPerPixel = 3;
    std::vector<std::uint8_t> FPixels;
};

// A layer inserted into or deleted from the host. The step holds the layer while it is out
// of the host, and keeps holding it when putting it back fails; only then does it count the
// layer's pixels, which the host holds otherwise.
class TLayerMove : public THistoryStep {
public:
    // After an insertion at index, deleted is null and the layer is at index; after a
    // deletion, deleted is the layer taken from index.
    TLayerMove(TLayerHost& host, int index, std::unique_ptr<TImageLayer> deleted);
    void Undo() override { Move(FInserted); }
    void Redo() override { Move(!FInserted); }
    std::size_t Bytes() const override;

private:
    void Move(bool out);

    TLayerHost& FHost;
    int FIndex;
    bool FInserted;
    std::unique_ptr<TImageLayer> FHeld;
};

// Visibility bytes of layers, before and after.
class TVisibilityChange : public THistoryStep {
public:
    struct TChange {
        TImageLayer* Layer;
        std::uint8_t Before;
        std::uint8_t After;
    };
    explicit TVisibilityChange(std::vector<TChange> changes) : FChanges(std::move(changes)) {}
    void Undo() override;
    void Redo() override;
    std::size_t Bytes() const override { return sizeof(*this) + FChanges.size() * sizeof(TChange); }

private:
    std::vector<TChange> FChanges;
};

// One user action: its parts in the order they happened, the visibilities it changed and the
// current index before and after it. Made when the action begins; the parts are added as
// they happen; Finish completes it when the action ends.
class TLayerEdit : public THistoryStep {
public:
    // Notes the host's current index and every layer's visibility byte.
    explicit TLayerEdit(TLayerHost& host);

    void Add(std::unique_ptr<THistoryStep> part) { FParts.push_back(std::move(part)); }
    // Keeps the pixels of layer within rect (inside the layer, not empty) before a change,
    // unless an earlier patch of the same layer already keeps them all.
    void SavePixels(TImageLayer& layer, const TRect& rect);
    // A later change inside a rectangle an earlier patch of the same layer already keeps
    // needs no patch of its own: undoing the earlier one restores it.
    bool Keeps(const TImageLayer& layer, const TRect& rect) const;

    // Completes the step when the edit closes; false when it changed nothing.
    bool Finish();

    void Undo() override;
    void Redo() override;
    std::size_t Bytes() const override;

private:
    // Only a layer's single patch may shrink to what changed: with several, an earlier one
    // must also restore what a later one changed back.
    void CropPatches();

    TLayerHost& FHost;
    std::vector<std::unique_ptr<THistoryStep>> FParts;
    std::vector<std::pair<TImageLayer*, std::uint8_t>> FVisibleBefore;
    int FIndexBefore;
    int FIndexAfter = 0;
};

// ---- Steps of the layer commands ---------------------------------------------------------

// A layer moved from one place of the host's order to another; the layers between shift by
// one. Both ways take the layer out and put it in again, which needs no memory, as the layer
// already has the host's size.
class TLayerOrder : public THistoryStep {
public:
    // After the layer at from was moved to to.
    TLayerOrder(TLayerHost& host, int from, int to) : FHost(host), FFrom(from), FTo(to) {}
    void Undo() override { Move(FTo, FFrom); }
    void Redo() override { Move(FFrom, FTo); }
    std::size_t Bytes() const override { return sizeof(*this); }

private:
    void Move(int from, int to);

    TLayerHost& FHost;
    int FFrom;
    int FTo;
};

// A layer's name, before and after.
class TLayerRename : public THistoryStep {
public:
    TLayerRename(TImageLayer& layer, std::string before, std::string after)
        : FLayer(layer), FBefore(std::move(before)), FAfter(std::move(after)) {}
    void Undo() override { FLayer.SetName(FBefore); }
    void Redo() override { FLayer.SetName(FAfter); }
    std::size_t Bytes() const override { return sizeof(*this) + FBefore.size() + FAfter.size(); }

private:
    TImageLayer& FLayer;
    std::string FBefore;
    std::string FAfter;
};

// A layer's opacity and blend mode changed. Setting them back notifies the layer's owner, which
// repaints what the layer covers.
class TLayerLook : public THistoryStep {
public:
    struct TLook {
        int Opacity = 255;
        TBlendMode Mode = TBlendMode::Normal;
    };
    TLayerLook(TImageLayer& layer, TLook before, TLook after)
        : FLayer(layer), FBefore(before), FAfter(after) {}
    void Undo() override { Apply(FBefore); }
    void Redo() override { Apply(FAfter); }
    std::size_t Bytes() const override { return sizeof(*this); }

private:
    void Apply(const TLook& look) {
        FLayer.SetOpacity(look.Opacity);
        FLayer.SetMode(look.Mode);
    }

    TImageLayer& FLayer;
    TLook FBefore;
    TLook FAfter;
};
