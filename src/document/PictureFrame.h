#pragma once
// TPictureFrame: the picture's size and the operations on the picture as a whole, for the
// layer stack that owns it.
//
// The layers all share the picture's size, which is the largest canvas the picture has had
// (or the largest record of the file it was loaded from), so a canvas that shrinks for a
// while loses nothing; once a size is chosen (FixedSize) the picture keeps it. The canvas is
// the top-left part of the picture the size of the view at 100 % (the whole picture with a
// fixed size): what the screen export and copying take.

#include "document/PictureChange.h"
#include "document/PictureTransform.h"
#include "document/SmoothScale.h"
#include "platform/Bitmap.h"

#include <cstddef>
#include <functional>
#include <memory>

class TLayerStack;

class TPictureFrame final : private TPictureHost {
public:
    explicit TPictureFrame(TLayerStack& stack) : FStack(stack) {}
    TPictureFrame(const TPictureFrame&) = delete;
    TPictureFrame& operator=(const TPictureFrame&) = delete;

    // The canvas: the view's size at 100 % within the picture while the picture follows the
    // view, the whole picture with a fixed size.
    int Width() const { return ClientRect().Right; }
    int Height() const { return ClientRect().Bottom; }
    TRect ClientRect() const;

    // Gives the canvas the size width x height, the view's at 100 %. The layers, and then the
    // work layer, grow (new pixels clKeyColor) where the canvas outgrows the picture and
    // never shrink. Only what the picture gains is composed, counted as one repaint; the view
    // repaints the resized area itself. When growing the layers would pass MemoryBudget(),
    // they keep their size and the canvas stops at the picture's edges, and OnGrowRefused is
    // called the first time since the start or the last load. With a fixed size (FixedSize)
    // the layers stay as they are.
    void Resize(int width, int height);
    std::function<void()> OnGrowRefused;

    // The picture either follows the canvas (the start: it grows with the canvas and never
    // shrinks) or has a fixed size, which the canvas's size never changes. Every operation
    // below fixes the size. Each is one undo step that swaps every layer, the picture's size
    // and its size mode with those from before (the current index and visibilities come
    // back with the edit), and repaints once; a picture that follows the canvas again after
    // an undo grows to the canvas as Resize does. Sizes outside 1..MaxPictureSide are refused
    // with false; when the new layers would pass MemoryBudget() the operation raises
    // EOutOfMemory before allocating anything. Either way the stack stays as it was.
    static constexpr int MaxPictureSide = 16384;
    bool FixedSize() const { return FFixed; }
    // Fixes the picture's size as it is, or lets it follow the canvas again: it then grows
    // to the canvas's size within the memory budget, as Resize does. Not a step of the
    // history; repaints once when the mode changes.
    void SetFixedSize(bool fixed);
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

private:
    // The stack fixes the size while a picture loads, restarts the refusal's notice with
    // each load, and fits the canvas anew after a load or an undo step changed the size.
    friend class TLayerStack;

    // Gives the canvas the view's last size again under the present size mode; a canvas or
    // picture that cannot get the memory keeps its size.
    void Fit();
    // TPictureHost, for the undo step of a whole-picture operation.
    void SwapPicture(TPictureState& state) override;
    // Replaces every layer by transform of its pixels, width x height, in one undo step.
    void TransformPicture(int width, int height,
                          const std::function<std::unique_ptr<TBitmap>(const TBitmap&)>& transform);
    // Raises EOutOfMemory when layers layers and the work layer of width x height would pass
    // the memory budget.
    static void CheckPictureBudget(std::size_t layers, int width, int height);

    TLayerStack& FStack;
    // The picture keeps its size whatever the canvas's; the size the view last asked for.
    bool FFixed = false;
    int FViewWidth = 0;
    int FViewHeight = 0;
    // OnGrowRefused was called and no load has happened since.
    bool FGrowRefused = false;
};
