#pragma once
// TLayerStack: the layer document. It owns the ordered layers (index 0 at the bottom), the
// work layer the tools draw on and the index of the current layer, and keeps its composite
// (Composite.h), the picture a view shows, up to date with every change. The picture's size
// and the operations on the whole picture are its frame's (PictureFrame.h). Layer pixels,
// composite pixels and canvas pixels share one coordinate system.

#include "document/Composite.h"
#include "document/History.h"
#include "document/ImageLayer.h"
#include "document/LayerHost.h"
#include "document/PictureFrame.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TLayerEdit;
struct TLoadedLayers;
class TStream;

// The stack coordinates: it keeps the layers' order and the current index and the edit that
// makes the history's steps, tracks what changed and repaints it. Composing is its
// composite's (Composite.h), the picture's size its frame's (PictureFrame.h), the undo steps
// are LayerSteps.h's, which act on it as their TLayerHost, and reading and writing the layer
// file is LayerStackFile.h's.
class TLayerStack final : private TLayerHost {
public:
    // One empty layer, current, and a hidden work layer, all 0 x 0 until the frame is given
    // a size.
    TLayerStack();
    ~TLayerStack();
    TLayerStack(const TLayerStack&) = delete;
    TLayerStack& operator=(const TLayerStack&) = delete;

    // The layers' common size, never smaller than the canvas while it follows the canvas.
    TRect PictureRect() const { return FWorkLayer ? FWorkLayer->BoundsRect() : TRect{}; }
    int PictureWidth() const { return PictureRect().Right; }
    int PictureHeight() const { return PictureRect().Bottom; }
    // The picture's size mode, the canvas and the operations on the whole picture.
    TPictureFrame& Frame() { return FFrame; }
    const TPictureFrame& Frame() const { return FFrame; }

    int Count() const { return int(FLayers.size()); }
    // The layer at index, or nullptr outside 0..Count-1.
    TImageLayer* GetLayer(int index) const;
    // The current layer's index; it may name no layer after deletions and loads.
    int ItemIndex() const { return FItemIndex; }
    // Makes layer value current when it exists; otherwise nothing. Never repaints.
    void SetItemIndex(int value);
    TImageLayer& WorkLayer() { return *FWorkLayer; }
    const TImageLayer& WorkLayer() const { return *FWorkLayer; }

    // While off, layer changes do not repaint; switching it on repaints once what changed.
    void SetAutoRepaint(bool value);
    bool AutoRepaint() const { return FAutoRepaint; }

    // Appends an empty visible layer on top; its index, or -1 (also with MaxLayerCount
    // layers already, so that no picture has more layers than the readers accept).
    int AddLayer();
    // Inserts an empty visible layer at index (0..Count); no repaint, ItemIndex untouched.
    // False with MaxLayerCount layers already.
    bool InsertLayer(int index);
    // Frees the layer at index; repaints whether or not the index was valid.
    bool DeleteLayer(int index);
    // Deletes every layer from the top down, each deletion repainting.
    void Clear();
    // Records what a layer's change touched and, while automatic repaint is on, repaints it.
    void LayerChange(TObject* sender);

    // The composed picture a view shows, kept up to date with every repaint.
    TComposite& Composite() { return FComposite; }
    const TComposite& Composite() const { return FComposite; }

    // Composes the whole picture and has it shown at once. Layer pixels written directly,
    // without a change notification, are looked at anew.
    void Repaint();

    // ---- Files (LayerStackFile.h reads and writes the layer file) ------------------------
    // The layers, bottom first.
    const std::vector<std::unique_ptr<TImageLayer>>& Layers() const { return FLayers; }
    // Replaces the stack by layers read whole; ItemIndex stays while it names a layer,
    // otherwise the top layer becomes current (with no layers it stays as it was), and the
    // history starts anew. With a fixed size and no layers the picture keeps its own size.
    // When the work layer cannot take their size the stack stays as it was.
    void LoadLayers(TLoadedLayers loaded);
    // Other layered formats: a picture read whole elsewhere replaces the stack as a load
    // does, its size fixed; when its layers cannot be had the stack stays as it was.
    void LoadPicture(TLoadedLayers loaded);
    // Writes the layers (bottom first, the picture's size) with write, another format's
    // writer, and counts the picture as saved once write has returned.
    void SaveWith(const std::function<void(const std::vector<std::unique_ptr<TImageLayer>>& layers,
                                           int width, int height)>& write);

    // ---- Undo and redo -----------------------------------------------------------------
    // Every change between the outermost BeginEdit and its EndEdit is one step of the
    // history: the pixels kept by SaveForUndo, layers inserted and deleted, visibilities
    // changed and the current index. Insertions and deletions outside an edit are a step
    // each. Edits nest.
    void BeginEdit();
    // True when it closed the outermost edit and that became a step.
    bool EndEdit();
    // An edit open for the scope's lifetime and closed however the scope ends, so that a
    // command refused part way (out of memory) leaves no edit open to hold off every later
    // undo and redo. What the edit recorded before the refusal becomes its step.
    class TEditScope {
    public:
        explicit TEditScope(TLayerStack& stack) : FStack(stack) { FStack.BeginEdit(); }
        ~TEditScope();
        TEditScope(const TEditScope&) = delete;
        TEditScope& operator=(const TEditScope&) = delete;
        // Closes the edit now: EndEdit's answer.
        bool End();

    private:
        TLayerStack& FStack;
        bool FOpen = true;
    };
    // Keeps the pixels of layer within rect as they are now, so the open edit can undo a
    // change there; called before the change. Only the pixels that really changed by the
    // end of the edit stay in the history.
    void SaveForUndo(TImageLayer& layer, const TRect& rect);
    // A step of something the stack does not hold (the selection): a part of the open edit,
    // or a step of its own outside one. It is applied already.
    void AddStep(std::unique_ptr<THistoryStep> step);
    // Where the work layer has been drawn on since the outermost edit began.
    TRect WorkDrawn() const { return FWorkDrawn; }
    // Undo and redo one step each, repainting once what changed; false when there is none
    // or an edit is open. A step that raises (EOutOfMemory: a layer put back cannot grow to
    // the picture's size) leaves the layers, the current index, the history and automatic
    // repaint as they were.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return FEditDepth == 0 && FHistory.CanUndo(); }
    bool CanRedo() const { return FEditDepth == 0 && FHistory.CanRedo(); }
    THistory& History() { return FHistory; }
    // Whether the layers changed since the last load or save (or since the start).
    bool Modified() const { return FHistory.StateId() != FSavedState; }
    // Called whenever an edit closes, a step is undone or redone, or the history restarts.
    std::function<void()> OnHistoryChange;
    // Called when what a list of the layers shows has changed since the last call: how many
    // layers there are, which are visible, their names and which is current. Told after
    // OnHistoryChange at the end of an edit, an undo or redo and a load, and by SetItemIndex
    // outside an edit.
    std::function<void()> OnLayersChange;

    // ---- Layer commands ------------------------------------------------------------------
    // Each is one step of the history, repaints once what it changed and tells as an edit
    // does; false, with nothing changed, when it makes no sense. Visibility plays no part in
    // which layers they take, except for FlattenVisible.
    //
    // Moves the layer at from to index to, the layers between shifting by one; the current
    // layer stays current wherever it goes.
    bool MoveLayer(int from, int to);
    // A copy of the current layer, its pixels, visibility and name, directly above it; the
    // copy becomes current. EOutOfMemory when the copy cannot be had, nothing changed;
    // false with MaxLayerCount layers already.
    bool DuplicateLayer();
    // The current layer's pixels other than clKeyColor onto the layer below, which keeps its
    // visibility and name and becomes current; the current layer goes. A hidden current
    // layer is merged all the same: its pixels are the user's, and hiding is no deletion.
    bool CanMergeDown() const;
    bool MergeDown();
    // The visible layers, bottom to top with clKeyColor left out, into the lowest of them,
    // which becomes current and keeps its name; the others go, hidden layers stay as they
    // are. Needs at least two visible layers.
    bool CanFlattenVisible() const;
    bool FlattenVisible();
    // Gives the layer at index the name (UTF-8; empty for none).
    bool RenameLayer(int index, const std::string& name);
    // Gives the layer at index its name, opacity (0 to 255) and blend mode as one step of the
    // history, repainting what the layer covers when its look changes; false when the layer
    // does not exist or nothing changes.
    bool SetLayerProperties(int index, const std::string& name, int opacity, TBlendMode mode);
    // Gives the layers names, bottom first, outside the history (restored work simply has
    // them); layers past the last name keep theirs. A list is told as for any change it shows.
    void SetLayerNames(std::vector<std::string> names);

private:
    // The frame resizes and replaces the layers through the parts below.
    friend class TPictureFrame;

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

    // TLayerHost, for the undo steps. TakeLayer and PutLayer take a layer out of the stack,
    // or put one in, without recording it; PutLayer first grows the layer to the picture's
    // size, and when that raises, layer stays with the caller, unchanged.
    int LayerCount() const override { return Count(); }
    TImageLayer& LayerAt(int index) const override { return *FLayers[std::size_t(index)]; }
    std::unique_ptr<TImageLayer> TakeLayer(int index) override;
    void PutLayer(int index, std::unique_ptr<TImageLayer>& layer) override;
    int CurrentIndex() const override { return FItemIndex; }
    void SetCurrentIndex(int index) override;
    // The stack as the steps see it.
    TLayerHost& Host() { return *this; }

    // Applies one history step with the repaints held back, then repaints once.
    bool Step(bool undo);
    // Tells OnHistoryChange, then LayersChanged.
    void HistoryChanged();
    // Tells OnLayersChange when the layers as a list shows them differ from the last time.
    void LayersChanged();

    // Composes and shows the rectangle changed since the last repaint; every repaint,
    // whole or partial, counts once.
    void RepaintChanged();
    std::unique_ptr<TImageLayer> NewLayer();
    // Takes a layer whose pixels were copied in directly: its changes reach the stack, and
    // what it knows of its pixels is found again.
    void Adopt(TImageLayer& layer);
    // Marks what putting layer at index, or taking it from there, changes.
    void LayerMoved(const TImageLayer& layer, int index);
    // Gives every layer and the work layer the size width x height without a repaint.
    void ResizePicture(int width, int height);
    // Composes what the picture gained since it was old and repaints what changed, as
    // automatic repaint says.
    void ShowResize(const TRect& old);

    // Gives the work layer and the composite the size width x height without a repaint;
    // raises EOutOfMemory with both as they were.
    void SizeWorkLayer(int width, int height);
    // Exchanges the layers and the picture's size with state's (the size mode is the
    // frame's); raises EOutOfMemory with nothing changed when the work layer or the
    // composite cannot take the new size.
    void SwapLayers(TPictureState& state);

    // First, so that it outlives the layers, which tell it of their changes.
    TComposite FComposite{*this};
    std::vector<std::unique_ptr<TImageLayer>> FLayers;
    std::unique_ptr<TImageLayer> FWorkLayer;
    int FItemIndex = 0;
    bool FAutoRepaint = false;
    // The union of the rectangles changed since the last repaint.
    TRect FChanged;
    TPictureFrame FFrame{*this};

    THistory FHistory;
    std::uint64_t FSavedState = 0;
    int FEditDepth = 0;
    std::unique_ptr<TLayerEdit> FEdit;
    TRect FWorkDrawn;
    // The layers' visibility, bottom first, and the current index when HistoryChanged last
    // looked.
    std::vector<bool> FListedVisible;
    int FListedIndex = -1;

    // The layer commands' frame: one edit with the repaints held back.
    class TCommand;
    // Takes the layer at index out of the stack as a part of the open edit.
    void RemoveLayer(int index);
    // The layers' names when HistoryChanged last looked, bottom first.
    std::vector<std::string> FListedNames;
};
