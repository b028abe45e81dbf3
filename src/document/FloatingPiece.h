#pragma once
// TFloatingPiece: a selection lifted off a layer. It holds the lifted pixels (clKeyColor
// see-through), the outline of a free-form piece, where the piece lies in the picture and
// the history state its cut left, so that the lift, the drop and the undo of a cut are
// document operations that a view only shows.
//
// There are two kinds of piece. A rectangular piece (GrabRect) holds every pixel of a
// rectangle and has no outline points. A free-form piece (GrabPolygon) holds the pixels inside
// a closed outline, every other pixel clKeyColor, and keeps that outline.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/TileSurface.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class THistory;
class TImageLayer;
class TTileCanvas;
class TLayerStack;
class TSelectionMask;

class TFloatingPiece {
public:
    // An empty piece at (0, 0): a 0 x 0 pf24bit bitmap transparent in clKeyColor.
    TFloatingPiece();
    ~TFloatingPiece();
    TFloatingPiece(const TFloatingPiece&) = delete;
    TFloatingPiece& operator=(const TFloatingPiece&) = delete;

    // A rectangular piece holding source's pixels in rect (Right >= Left, Bottom >= Top);
    // with cut the rectangle then becomes clKeyColor on the source in one operation, so the
    // source notifies once. Keeps the position; forgets the hole and the source.
    // Source is a TCanvas or a TTileCanvas.
    template <class Canvas> void GrabRect(Canvas& source, TRect rect, bool cut);
    // A free-form piece: the even-odd polygon through points (at least one), bounded by
    // their box grown by one to the right and below, so the last column and row are always
    // clKeyColor. Pixels outside the shape, or outside the source, are clKeyColor; with cut
    // the shape's pixels become clKeyColor on the source one pixel write (and notification)
    // each. Points() is the outline moved to the piece's own coordinates. Keeps the
    // position; forgets the hole and the source.
    template <class Canvas> void GrabPolygon(Canvas& source, std::vector<TPoint> points, bool cut);
    // A piece of the selected pixels of mask (not empty): its bounds, every pixel outside
    // the mask clKeyColor, no outline points. With cut the selected pixels become clKeyColor
    // on source, which notifies once. Keeps the position; forgets the hole and the source.
    void GrabMask(TImageLayer& source, const TSelectionMask& mask, bool cut);
    // Copies the piece onto dest at rect (the piece's size), clKeyColor pixels left out and
    // pixels outside dest dropped; dest notifies once and keeps its brush style.
    template <class Canvas> void PasteTo(Canvas& dest, TRect rect) const;
    // The same for the part of rect inside within only.
    template <class Canvas> void PasteTo(Canvas& dest, TRect rect, const TRect& within) const;

    // Pastes the piece onto layer where it lies, clipped to canvas, as one step of
    // document's history: only the pixels inside canvas are written and kept for undo. When
    // the cut the piece came from is still the newest step, the cut and the paste become one
    // step, so no undo shows the hole without the piece. released runs after the paste and
    // before the step closes, so that whatever the closing step notifies sees the piece gone;
    // it may destroy the piece, which is not touched after it.
    void Drop(TLayerStack& document, TImageLayer& layer, const TRect& canvas,
              const std::function<void()>& released);

    const TBitmap& Bitmap() const { return *FBitmap; }
    // The piece's pixels with their partial alpha, premultiplied, when it holds any: the
    // bitmap then shows them by the key colour's rule, and a paste onto a tiled canvas
    // blends these instead. Null for a piece of opaque and transparent pixels only. A
    // rectangle lifted off a tiled canvas keeps them; a free-form or a mask's piece is cut to
    // its bitmap's pixels.
    const TTileSurface* SoftPixels() const { return FSoft.get(); }
    // Keeps width x height premultiplied pixels (rows stride bytes apart), the same the
    // bitmap was made of, when any of them holds partial alpha.
    void KeepSoftPixels(const std::uint8_t* pixels, int width, int height, std::size_t stride);
    const std::vector<TPoint>& Points() const { return FPoints; }
    int Width() const { return FBitmap->Width(); }
    int Height() const { return FBitmap->Height(); }

    // The top-left corner in picture coordinates.
    TPoint Position() const { return FPosition; }
    void MoveTo(TPoint position) { FPosition = position; }
    // Where the piece lies in the picture.
    TRect BoundsRect() const;
    // The top-left corner of what the last grab took, in the source's coordinates: for a
    // piece lifted off a layer, the place in the picture it came from.
    TPoint Origin() const { return FOrigin; }
    // The layer the last grab took the pixels from, or nullptr when it was no layer (an
    // imported picture). Only compared with the stack's layers, never read: the layer may
    // have been deleted since.
    const TImageLayer* Source() const { return FSource; }
    void SetSource(const TImageLayer* layer) { FSource = layer; }

    // The history state right after the cut that lifted the piece, or 0 when the piece cut
    // nothing. Set by whoever closes the lift's history step.
    std::uint64_t Hole() const { return FHole; }
    void SetHole(std::uint64_t state) { FHole = state; }
    // Whether the piece's cut is the newest step of history, so that undoing it or dropping
    // the piece goes together with the cut.
    bool HoleIsNewest(const THistory& history) const;

private:
    void CopyFrom(TCanvas& source, const TRect& rect);
    void CopyFrom(TTileCanvas& source, const TRect& rect);
    // Blends the soft pixels of from onto target's part, part and from of one size.
    void BlendSoftPixels(TTileSurface& target, const TRect& part, const TRect& from) const;
    // Prepares the bitmap for a copy of rect: its size, every pixel clKeyColor.
    void MakeBlank(const TRect& rect);

    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TTileSurface> FSoft;
    std::vector<TPoint> FPoints;
    TPoint FPosition;
    TPoint FOrigin;
    const TImageLayer* FSource = nullptr;
    std::uint64_t FHole = 0;
};
