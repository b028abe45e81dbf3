#pragma once
// TComposite: the picture a view shows of a layer stack: its layers in their order
// (StackCompositor.h's ComposeOrder) over the checkerboard, 32-bit, the picture's size. It
// is composed where the view shows it (SetShownRect); elsewhere a change only marks it stale,
// to be composed when it comes into view, so a picture far larger than the view costs per
// change what the view shows of it. The stack that owns it tells it what changed; a view
// reads Picture and is told through OnShow which area to show after each repaint.

#include "document/StackCompositor.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TLayerStack;

class TComposite {
public:
    explicit TComposite(const TLayerStack& stack);
    TComposite(const TComposite&) = delete;
    TComposite& operator=(const TComposite&) = delete;

    // What a view shows around the picture: a plain grey that is neither of the
    // checkerboard's colours.
    static constexpr TColor OutsideColor = RGB(96, 96, 96);

    // The composed picture; up to date where the view shows it.
    TBitmap& Picture() { return FPicture; }
    const TBitmap& Picture() const { return FPicture; }
    TCanvas& Canvas() { return FPicture.Canvas(); }

    // Composes area of the picture: the checkerboard, then the layers over it. What lies
    // outside the shown rectangle is only marked stale.
    void Compose(const TRect& area);
    // The part of the picture the view shows (it may reach past the picture); what became
    // stale there while it was not shown is composed now. Everything counts as shown until
    // a view says otherwise. No repaint is counted: the picture did not change.
    void SetShownRect(const TRect& area);

    // Whether the picture has the checkerboard where no visible layer covers (as at start)
    // or clKeyColor, for a view that draws a backdrop of its own there. A change makes the
    // whole picture stale, to be composed anew as the view shows it (SetShownRect).
    void SetCheckerBackdrop(bool checker);

    // One repaint: composes area and, when it is not empty, has it shown.
    void Repaint(const TRect& area);
    // One repaint of the whole picture, without showing it.
    void Paint();
    // How many repaints there have been; lets tests count them.
    int PaintCount() const { return FPaintCount; }
    // Called after a repaint composed area, so that a view can show it.
    std::function<void(const TRect& area)> OnShow;

    // Gives the picture the stack's size; pixels inside both sizes keep their place, and a
    // new part the view does not show is stale until it does. Raises EOutOfMemory with the
    // picture as it was.
    void Fit();
    // What the compositor keeps below and above the work layer is stale all over (the
    // layers' order, the current index or something unknown changed), or within area (a
    // layer other than the work layer changed there).
    void Invalidate() { FCompositor.Invalidate(); }
    void MarkStale(const TRect& area) { FCompositor.MarkStale(area); }

private:
    // Composes area (within the picture) now, shown or not.
    void ComposeNow(const TRect& area);
    // Calls visit with the index and the rectangle (within the picture) of every stale-mark
    // tile that area meets.
    void ForEachTile(const TRect& area,
                     const std::function<void(std::size_t, const TRect&)>& visit) const;
    TRect PictureRect() const;

    const TLayerStack& FStack;
    TStackCompositor FCompositor;
    TBitmap FPicture;
    int FPaintCount = 0;
    // What the view shows, and per tile of StaleWidth x StaleHeight pixels (row by row,
    // FStaleColumns a row) whether the picture may be out of date there. The tiles are wide
    // because a short part of a long row costs far more per pixel than a long one, and low
    // because the rows a tile holds beyond the view cost as much as the shown ones; their
    // height is the compositor's band, so that their edges never cut one.
    static constexpr int StaleWidth = 256;
    static constexpr int StaleHeight = TImageLayer::TileHeight;
    TRect FShown{0, 0, 1 << 30, 1 << 30};
    std::vector<std::uint8_t> FStale;
    int FStaleColumns = 0;
};
