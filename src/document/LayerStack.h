#pragma once
// TLayerStack: the layer document. It owns the ordered layers (index 0 at the bottom), the
// work layer the tools draw on and the index of the current layer, and composes the visible
// layers over the checkerboard into a 32-bit picture of the canvas's size. A view shows that
// picture; the stack tells it which area to show after each change.
//
// The layers all share the picture's size, which is the largest canvas the picture has had
// (or the largest record of the file it was loaded from), so a canvas that shrinks for a
// while loses nothing; once a size is chosen (FixedSize) the picture keeps it. The canvas is
// the top-left part of the picture the size of the view at 100 % (the whole picture with a
// fixed size): what the screen export and copying take. The composite covers the whole
// picture, and is composed where the view shows it (SetShownRect). Layer pixels, composite
// pixels and canvas pixels share one coordinate system.

#include "document/History.h"
#include "document/ImageLayer.h"
#include "document/LayerHost.h"
#include "document/PictureChange.h"
#include "document/PictureTransform.h"
#include "document/SmoothScale.h"
#include "document/StackCompositor.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TLayerEdit;
struct TLoadedLayers;
class TStream;

// The stack coordinates: it keeps the layers' order and the current index, grows the picture
// within the memory budget, tracks what changed and repaints it. Composing is its compositor's
// (StackCompositor.h), the undo steps are LayerSteps.h's, which act on it as their TLayerHost,
// and reading and writing the layer file is LayerStackFile.h's.
class TLayerStack final : private TLayerHost, private TPictureHost {
public:
    // One empty layer, current, and a hidden work layer, all 0 x 0 until Resize.
    TLayerStack();
    ~TLayerStack();
    TLayerStack(const TLayerStack&) = delete;
    TLayerStack& operator=(const TLayerStack&) = delete;

    // The canvas: the view's size at 100 % within the picture while the picture follows the
    // view, the whole picture with a fixed size.
    int Width() const { return ClientRect().Right; }
    int Height() const { return ClientRect().Bottom; }
    TRect ClientRect() const {
        return FFixed ? PictureRect()
                      : IntersectRect({0, 0, FViewWidth, FViewHeight}, PictureRect());
    }
    // The layers' common size, never smaller than the canvas while it follows the canvas.
    TRect PictureRect() const { return FWorkLayer ? FWorkLayer->Bitmap().BoundsRect() : TRect{}; }

    int Count() const { return int(FLayers.size()); }
    // The layer at index, or nullptr outside 0..Count-1.
    TImageLayer* GetLayer(int index) const;
    // The current layer's index; it may name no layer after deletions and loads.
    int ItemIndex() const { return FItemIndex; }
    // Makes layer value current when it exists; otherwise nothing. Never repaints.
    void SetItemIndex(int value);
    TImageLayer& WorkLayer() { return *FWorkLayer; }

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
    // Gives the canvas the size width x height, the view's at 100 %. The layers, and then the
    // work layer, grow (new pixels clKeyColor) where the canvas outgrows the picture and
    // never shrink. Only what the picture gains is composed, counted as one repaint; the view
    // repaints the resized area itself. When growing the layers would pass MemoryBudget(),
    // they keep their size and the canvas stops at the picture's edges, and OnGrowRefused is
    // called the first time since the start or the last load. With a fixed size (FixedSize)
    // the layers stay as they are.
    void Resize(int width, int height);
    std::function<void()> OnGrowRefused;
    // Records what a layer's change touched and, while automatic repaint is on, repaints it.
    void LayerChange(TObject* sender);

    // The composed 32-bit picture, the picture's size, that the view shows; up to date where
    // the view shows it.
    TBitmap& Picture() { return FCanvas; }
    TCanvas& Canvas() { return FCanvas.Canvas(); }

    // Composes the whole picture and has it shown at once. Layer pixels written directly,
    // without a change notification, are looked at anew.
    void Repaint();
    // Composes the whole picture without showing it.
    void Paint();
    // Composes area of the picture: the checkerboard, then the layers over it. What lies
    // outside the shown rectangle is only marked stale.
    void Compose(const TRect& area);
    // The part of the picture the view shows (it may reach past the picture); what became
    // stale there while it was not shown is composed now. Everything counts as shown until
    // a view says otherwise. No repaint is counted: the picture did not change.
    void SetShownRect(const TRect& area);
    const TRect& ShownRect() const { return FShown; }
    // Whether the picture has the checkerboard where no visible layer covers (as at start)
    // or clKeyColor, for a view that draws a backdrop of its own there. A change makes the
    // whole picture stale, to be composed anew as the view shows it (SetShownRect).
    void SetCheckerBackdrop(bool checker);
    // The checkerboard over area of the picture, tiled from its top-left corner.
    void PaintBackground(const TRect& area);
    // Visible layers bottom to top, the visible work layer directly above the current one.
    void DrawLayers(TCanvas& canvas, const TRect& source, const TRect& dest) const;

    // The layer file (LayerStackFile.h); file errors are raised.
    // Writes every layer with its visibility byte; the previous file becomes fileName + "~".
    void SaveToFile(const std::string& fileName);
    // The same onto a stream.
    void SaveToStream(TStream& stream) const;
    // Replaces the stack by the file's layers once the whole file has been read; ItemIndex
    // stays while it names a layer, otherwise the top layer becomes current (with no layers
    // it stays as it was), and the history starts anew. The picture takes the size of the
    // largest record or the canvas, whichever is larger; smaller records grow to it with
    // clKeyColor at the right and bottom. With a fixed size the picture takes the largest
    // record's size alone (and keeps its own when the file holds no layers). False when no
    // file has that name (or it is a folder); a damaged file raises and leaves the stack as
    // it was.
    bool LoadFromFile(const std::string& fileName);
    // The same from a stream positioned at the layer count.
    void LoadFromStream(TStream& stream);
    // Other layered formats: a picture read whole elsewhere replaces the stack as a load
    // does, its size fixed; when its layers cannot be had the stack stays as it was.
    void LoadPicture(TLoadedLayers loaded);
    // Writes the layers (bottom first, the picture's size) with write, another format's
    // writer, and counts the picture as saved once write has returned.
    void SaveWith(const std::function<void(const std::vector<std::unique_ptr<TImageLayer>>& layers,
                                           int width, int height)>& write);
    // The flattened screen: the visible layers composited onto white, 32-bit, the canvas's
    // size. The screen export (pictures/PictureFile.h's WritePicture) writes it.
    std::unique_ptr<TBitmap> FlatPicture() const;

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
    // Gives the layers names, bottom first, outside the history (restored work simply has
    // them); layers past the last name keep theirs. A list is told as for any change it shows.
    void SetLayerNames(std::vector<std::string> names);

    // ---- The picture's size and operations on the whole picture ------------------------
    // The picture either follows the canvas (the start: it grows with the canvas and never
    // shrinks) or has a fixed size, which the canvas's size never changes. Every operation
    // below fixes the size. Each is one undo step that swaps every layer, the picture's size
    // and its size mode with those from before (the current index and visibilities come
    // back with the edit), and repaints once; a picture that follows the canvas again after
    // an undo grows to the canvas as Resize does. Sizes outside 1..MaxPictureSide are refused
    // with false; when the new layers would pass MemoryBudget() the operation raises
    // EOutOfMemory before allocating anything. Either way the stack stays as it was.
    static constexpr int MaxPictureSide = 16384;
    // What a view shows around the picture: a plain grey that is neither of the
    // checkerboard's colours.
    static constexpr TColor OutsideColor = RGB(96, 96, 96);
    bool FixedSize() const { return FFixed; }
    // Fixes the picture's size as it is, or lets it follow the canvas again: it then grows
    // to the canvas's size within the memory budget, as Resize does. Not a step of the
    // history; repaints once when the mode changes.
    void SetFixedSize(bool fixed);
    int PictureWidth() const { return PictureRect().Right; }
    int PictureHeight() const { return PictureRect().Bottom; }
    // Replaces the stack by one empty visible layer of width x height, current, with a fixed
    // size; the history starts anew and the picture counts as unmodified, as after a load.
    bool NewPicture(int width, int height);
    // A canvas of width x height around the picture, placed by anchor: new pixels are
    // clKeyColor, what falls outside is gone.
    bool SetCanvasSize(int width, int height, TAnchor anchor);
    // Every layer scaled to width x height, nearest neighbour or smooth (SmoothScale.h).
    bool ScalePicture(int width, int height, TResample resample = TResample::Nearest);
    // Only the part of the picture within rect is kept; false when rect misses the picture.
    bool CropPicture(const TRect& rect);
    void FlipHorizontal();
    void FlipVertical();
    // Quarter turns swap the picture's width and height.
    void RotateClockwise();
    void RotateCounterClockwise();
    void RotateHalf();

    // How many times the picture has been composed; lets tests count repaints.
    int PaintCount() const { return FPaintCount; }

    // Called after a repaint composed area, so that a view can show it.
    std::function<void(const TRect& area)> OnShow;

private:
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
    // The visible layers from index first to index last, bottom to top.
    std::vector<const TImageLayer*> VisibleLayers(int first, int last) const;
    // Gives every layer and the work layer the size width x height without a repaint.
    void ResizePicture(int width, int height);
    // Replaces the layers by a file's (LoadFromStream after the whole file was read).
    void PutLoaded(TLoadedLayers loaded);

    // Gives the work layer and the composite the size width x height without a repaint;
    // raises EOutOfMemory with both as they were.
    void SizeWorkLayer(int width, int height);
    // TPictureHost, for the undo step of a whole-picture operation.
    void SwapPicture(TPictureState& state) override;
    // Replaces every layer by transform of its pixels, width x height, in one undo step.
    void TransformPicture(int width, int height,
                          const std::function<std::unique_ptr<TBitmap>(const TBitmap&)>& transform);
    // Raises EOutOfMemory when layers layers and the work layer of width x height would pass
    // the memory budget.
    static void CheckPictureBudget(std::size_t layers, int width, int height);
    // Gives the canvas the view's last size again under the present size mode; a canvas or
    // picture that cannot get the memory keeps its size.
    void FitView();
    // Composes area (within the picture) now, shown or not.
    void ComposeNow(const TRect& area);
    // Gives the composite the picture's size, marking what it gains outside the shown
    // rectangle stale.
    void FitComposite();
    // Calls visit with the index and the rectangle (within the picture) of every stale-mark
    // tile that area meets.
    void ForEachTile(const TRect& area,
                     const std::function<void(std::size_t, const TRect&)>& visit) const;

    TStackCompositor FCompositor;
    std::vector<std::unique_ptr<TImageLayer>> FLayers;
    std::unique_ptr<TImageLayer> FWorkLayer;
    int FItemIndex = 0;
    bool FAutoRepaint = false;
    TBitmap FCanvas;
    int FPaintCount = 0;
    // What the view shows, and per tile of StaleWidth x StaleHeight pixels (row by row,
    // FStaleColumns a row) whether the composite may be out of date there. The tiles are
    // wide because a short part of a long row costs far more per pixel than a long one, and
    // low because the rows a tile holds beyond the view cost as much as the shown ones; their
    // height is the compositor's band, so that their edges never cut one.
    static constexpr int StaleWidth = 256;
    static constexpr int StaleHeight = TImageLayer::TileHeight;
    TRect FShown{0, 0, 1 << 30, 1 << 30};
    std::vector<std::uint8_t> FStale;
    int FStaleColumns = 0;
    // The union of the rectangles changed since the last repaint.
    TRect FChanged;
    // OnGrowRefused was called and no load has happened since.
    bool FGrowRefused = false;
    // The picture keeps its size whatever the canvas's; the size the view last asked for.
    bool FFixed = false;
    int FViewWidth = 0;
    int FViewHeight = 0;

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
