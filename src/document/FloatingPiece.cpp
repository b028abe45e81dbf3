/*
 * Holds pixels taken from a canvas and pastes them elsewhere. A grab copies the source into a
 * 24-bit bitmap in which clKeyColor means see-through, and only then overwrites the source when it
 * is to cut. Where the source had partly transparent pixels, a rectangle also keeps them in FSoft,
 * and pasting onto a tile canvas prefers that copy to the bitmap. Every grab resets the hole and
 * the source; the owner fills them in afterwards. Drop pastes within an edit of the layer stack
 * and joins that step to the cut if nothing came between.
 */
#include "document/FloatingPiece.h"

#include "document/History.h"
#include "document/ImageLayer.h"
#include "document/LayerStack.h"
#include "document/SelectionMask.h"
#include "platform/BlendRows.h"
#include "platform/BlitRows.h"
#include "platform/PixelRows.h"
#include "platform/Region.h"
#include "platform/TileCanvas.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

// How a free-form piece is cut out:
// - Slanted outline edges: a pixel belongs to the shape when its centre (x + 0.5, y + 0.5)
//   is inside by the even-odd rule (TPolygonRegion); a centre exactly on a slanted edge
//   counts as right of it. With integer vertices this gives the axis-parallel rule (left
//   and top edges in, right and bottom edges out), so the extra last column and row of the
//   bounding box are never in the shape.
// - Pixels of the bounding box outside the source canvas (an outline reaching beyond the
//   layer) are lifted as clKeyColor: nothing is taken from outside the canvas.

TFloatingPiece::TFloatingPiece() : FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->SetPixelFormat(pf24bit);
    // Every pixel a resize adds to the piece's bitmap is see-through.
    FBitmap->Canvas().Brush.SetColor(clKeyColor);
    FBitmap->SetWidth(0);
    FBitmap->SetHeight(0);
    FBitmap->Transparent = true;
    FBitmap->TransparentColor = clKeyColor;
}

TFloatingPiece::~TFloatingPiece() = default;

TRect TFloatingPiece::BoundsRect() const {
    // Right and bottom are exclusive: a piece of 30 x 5 at (10, 20) gives (10, 20, 40, 25).
    return {FPosition.X, FPosition.Y, FPosition.X + Width(), FPosition.Y + Height()};
}

bool TFloatingPiece::HoleIsNewest(const THistory& history) const {
    // 0 means that no cut was noted, so it is ruled out first and can never match a history whose
    // state is 0.
    return FHole != 0 && FHole == history.StateId();
}

// ---- Grabbing and pasting ---------------------------------------------------------------

void TFloatingPiece::MakeBlank(const TRect& rect) {
    // The difference is taken in 64 bits, because two far-apart edges of opposite sign would
    // overflow int before the result is narrowed.
    const int w = int(rect.Right - std::int64_t(rect.Left));
    const int h = int(rect.Bottom - std::int64_t(rect.Top));
    FBitmap->SetWidth(w);
    FBitmap->SetHeight(h);
    // Pixels the source does not cover (outside its canvas) stay clKeyColor.
    TCanvas& canvas = FBitmap->Canvas();
    // The whole bitmap is filled, not just what a resize added, since pixels of an earlier grab
    // would otherwise show through where the source has none.
    canvas.Brush.SetColor(clKeyColor);
    canvas.Brush.SetStyle(bsSolid);
    canvas.FillRect(FBitmap->BoundsRect());
}

void TFloatingPiece::CopyFrom(TCanvas& source, const TRect& rect) {
    // Soft pixels of an earlier grab would win over the new bitmap in PasteTo, so they go before
    // anything is copied. A TCanvas source provides no new ones.
    FSoft.reset();
    MakeBlank(rect);
    FBitmap->Canvas().CopyRect({0, 0, FBitmap->Width(), FBitmap->Height()}, source, rect);
}

void TFloatingPiece::CopyFrom(TTileCanvas& source, const TRect& rect) {
    FSoft.reset();
    MakeBlank(rect);
    const TTileSurface& surface = source.Surface();
    surface.CopyTo(*FBitmap, 0, 0, rect);
    FBitmap->Changed(FBitmap->BoundsRect());
    bool partial = false;
    // The tiles' Content is asked instead of single pixels, which makes the common case cheap:
    // with no translucent tile in rect the bitmap says everything and no second copy is made.
    surface.ForEachTile(rect, [&partial](const TTilePart& tile) {
        partial |= tile.Content == TTileContent::Translucent;
    });
    if (!partial)
        return;
    // Copied without a key and without blending, so that colour and alpha arrive unchanged. FSoft
    // is set only once the copy is complete.
    auto soft = std::make_unique<TTileSurface>(FBitmap->Width(), FBitmap->Height());
    BlitRows(*soft, TBox{0, 0, FBitmap->Width(), FBitmap->Height()}, surface, rect, TKeyMode::Copy,
             NoKey, 0);
    FSoft = std::move(soft);
}

void TFloatingPiece::KeepSoftPixels(const std::uint8_t* pixels, int width, int height,
                                    std::size_t stride) {
    FSoft.reset();
    bool partial = false;
    for (int y = 0; y < height && !partial; ++y)
        for (int x = 0; x < width; ++x) {
            // Alpha is the last of a pixel's four bytes: with a stride of 16, the pixel at x = 2,
            // y = 1 has it at 16 + 8 + 3 = 27. Only values strictly between 0 and 0xFF count as
            // partial.
            const std::uint8_t alpha = pixels[std::size_t(y) * stride + std::size_t(x) * 4 + 3];
            partial |= alpha != 0 && alpha != 0xFF;
        }
    if (!partial)
        return;
    auto soft = std::make_unique<TTileSurface>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width;) {
            // Write gives a stretch of contiguous memory that may end before the row does, so the
            // source address is worked out anew from x for each stretch. Going through stride
            // skips any padding between source rows.
            const TRowRun run = soft->Write(x, y);
            std::memcpy(run.Data, pixels + std::size_t(y) * stride + std::size_t(x) * 4,
                        std::size_t(run.Count) * 4);
            x += run.Count;
        }
    soft->ReleaseEmptyTiles(soft->BoundsRect());
    FSoft = std::move(soft);
}

template <class Canvas> void TFloatingPiece::GrabRect(Canvas& source, TRect rect, bool cut) {
    // The piece starts without a hole even when it cuts; the number of the cut's step exists only
    // after the edit has closed.
    FHole = 0;
    FSource = nullptr;
    FOrigin = {rect.Left, rect.Top};
    CopyFrom(source, rect);
    // An outline belongs to free-form pieces only; one from an earlier grab must not stay with a
    // rectangle.
    FPoints.clear();
    if (cut) {
        source.Pen.Color = clKeyColor;
        source.Pen.Style = psSolid;
        // One pixel wide, so that the border lies on the rectangle's own edge pixels.
        source.Pen.Width = 1;
        source.Brush.SetColor(clKeyColor);
        source.Brush.SetStyle(bsSolid);
        source.Rectangle(rect);
    }
}

template <class Canvas>
void TFloatingPiece::GrabPolygon(Canvas& source, std::vector<TPoint> points, bool cut) {
    FHole = 0;
    // The box starts inside out, so the first point sets all four edges and later ones can only
    // widen it.
    TRect box{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    for (const TPoint& p : points) {
        if (p.X < box.Left)
            box.Left = p.X;
        if (p.X > box.Right)
            box.Right = p.X;
        if (p.Y < box.Top)
            box.Top = p.Y;
        if (p.Y > box.Bottom)
            box.Bottom = p.Y;
    }
    // Right and Bottom were the largest coordinates themselves and become exclusive edges: points
    // from x = 3 to x = 8 give 3 to 9, six columns.
    box.Right += 1;
    box.Bottom += 1;
    FSource = nullptr;
    FOrigin = {box.Left, box.Top};
    CopyFrom(source, box);
    // From here on the points are relative to the piece, as its bitmap is: x = 8 in a box starting
    // at 3 becomes 5.
    for (TPoint& p : points) {
        p.X -= box.Left;
        p.Y -= box.Top;
    }
    MaskPolygon(*FBitmap, points, cut ? &source : nullptr, {box.Left, box.Top});
    // CopyFrom may have kept soft pixels of the whole box, which know nothing of the outline. Left
    // in place, they would make PasteTo blend the full rectangle instead of the shape.
    FSoft.reset();
    FPoints = std::move(points);
}

void TFloatingPiece::GrabMask(TImageLayer& source, const TSelectionMask& mask, bool cut) {
    FHole = 0;
    FSource = nullptr;
    // Cut to the layer, so neither the copy nor the cut below reaches pixels the layer does not
    // have.
    const TRect box = IntersectRect(mask.Bounds(), source.BoundsRect());
    FOrigin = {box.Left, box.Top};
    CopyFrom(source.GetCanvas(), box);
    // As with a polygon, the soft copy would still hold the pixels that the mask leaves out.
    FSoft.reset();
    FPoints.clear();
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x)
            if (!mask.Contains(x, y))
                FBitmap->PutPixel(x - box.Left, y - box.Top, clKeyColor);
    if (!cut)
        return;
    // The piece is complete by now, so overwriting the layer cannot spoil it. Only runs of the
    // mask are written, and the unselected pixels inside the box stay.
    TTileSurface& surface = source.Surface();
    const TTileSurface::TKeep keep(surface);
    for (int y = box.Top; y < box.Bottom; ++y) {
        auto row = surface.Cursor(y);
        mask.ForEachRun(y, [&](int x0, int x1) {
            for (int x = std::max(x0, box.Left); x < std::min(x1, box.Right); ++x)
                row.Store(x, KeyPixelWord);
        });
    }
    surface.Changed(box);
}

template <class Canvas> void TFloatingPiece::PasteTo(Canvas& dest, TRect rect) const {
    PasteTo(dest, rect, rect);
}

template <class Canvas>
void TFloatingPiece::PasteTo(Canvas& dest, TRect rect, const TRect& within) const {
    // Only what lies in both is pasted, and from is the same area counted from the piece's corner:
    // a piece spanning 10 to 50, limited to start at 30, gives part 30 to 50 and from 20 to 40.
    const TRect part = IntersectRect(rect, within);
    const TRect from{part.Left - rect.Left, part.Top - rect.Top, part.Right - rect.Left,
                     part.Bottom - rect.Top};
    // Only a tile canvas has a surface that can take partial alpha; on any other canvas the
    // hard-edged bitmap is drawn even if FSoft exists.
    if constexpr (std::is_same_v<Canvas, TTileCanvas>) {
        if (FSoft) {
            BlendSoftPixels(dest.Surface(), part, from);
            return;
        }
    }
    // The clear style lets the target show through where the piece has clKeyColor. The caller's
    // style is put back afterwards.
    const TBrushStyle saved = dest.Brush.Style();
    dest.Brush.SetStyle(bsClear);
    dest.BrushCopy(part, *FBitmap, part.IsEmpty() ? TRect{} : from, clKeyColor);
    dest.Brush.SetStyle(saved);
}

void TFloatingPiece::BlendSoftPixels(TTileSurface& target, const TRect& part,
                                     const TRect& from) const {
    const TTileSurface::TKeep keep(target);
    // Subtracting these turns a target coordinate into one of the piece: part starting at 30 and
    // from at 20 give 10, so target column 35 reads column 25.
    const int dx = part.Left - from.Left;
    const int dy = part.Top - from.Top;
    const TRect to = IntersectRect(part, target.BoundsRect());
    for (int y = to.Top; y < to.Bottom; ++y)
        for (int x = to.Left; x < to.Right;) {
            const TConstRowRun in = FSoft->Read(x - dx, y - dy);
            const TRowRun out = target.Write(x, y);
            // Both surfaces hand out stretches of their own length, and their breaks need not line
            // up. With 100 to read, 40 to write and 250 left in the row, 40 are blended and both
            // are asked again.
            const int count = std::min({in.Count, out.Count, to.Right - x});
            BlendRow(TBlendMode::Normal, out.Data, in.Data, count, 255);
            x += count;
        }
    target.Changed(to);
}

// The templates are defined only in this source file, so other files can link just the canvas
// types listed here; another type needs its own lines.
template void TFloatingPiece::GrabRect(TCanvas&, TRect, bool);
template void TFloatingPiece::GrabRect(TTileCanvas&, TRect, bool);
template void TFloatingPiece::GrabPolygon(TCanvas&, std::vector<TPoint>, bool);
template void TFloatingPiece::GrabPolygon(TTileCanvas&, std::vector<TPoint>, bool);
template void TFloatingPiece::PasteTo(TCanvas&, TRect) const;
template void TFloatingPiece::PasteTo(TTileCanvas&, TRect) const;
template void TFloatingPiece::PasteTo(TCanvas&, TRect, const TRect&) const;
template void TFloatingPiece::PasteTo(TTileCanvas&, TRect, const TRect&) const;

// ---- Dropping ---------------------------------------------------------------------------

void TFloatingPiece::Drop(TLayerStack& document, TImageLayer& layer, const TRect& canvas,
                          const std::function<void()>& released) {
    const TRect target = BoundsRect();
    // Read now: released may take the piece with it.
    const std::uint64_t hole = FHole;
    // Asked before the edit adds its own step. If the cut left state 7 and another edit made it 8,
    // this is false and the drop stays a separate step.
    const bool moved = HoleIsNewest(document.History());
    TLayerStack::TEditScope edit(document);
    // The same clipped area is saved and pasted, so undo covers every pixel the paste can touch.
    const TRect shown = IntersectRect(target, canvas);
    document.SaveForUndo(layer, shown);
    PasteTo(layer.GetCanvas(), target, shown);
    // After this call the piece may be destroyed, so the lines below use only locals and the
    // document, no member.
    if (released)
        released();
    // Joining makes cut and drop one step, so a moved piece is undone in one go.
    if (edit.End() && moved)
        document.History().JoinNewest(hole);
}
