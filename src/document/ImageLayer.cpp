/*
 * Keeps a layer's pixels in a tiled surface and tracks a rectangle outside which all pixels are
 * known to be transparent. Pixel changes reported by the surface arrive in Change, which widens
 * that rectangle through Touch before passing the notice to the owner; opacity, mode and
 * visibility changes go through Change too but leave the rectangle alone. Direct writes skip this
 * path, so PixelsReplaced must follow them, and Bound then scans the tiles on its next call.
 * Drawing and copying go tile by tile where they can, pass over blank tiles so the target's
 * storage stays shared, and report to the target once at the end.
 */
#include "document/ImageLayer.h"

#include "platform/BitmapRows.h"
#include "platform/BlendRows.h"
#include "platform/BlitRows.h"
#include "platform/Box.h"
#include "platform/Canvas.h"
#include "platform/PixelWord.h"

#include <algorithm>

namespace {

// What is left of bound after the pixels of cleared became clKeyColor: nothing when cleared
// holds it, a shorter bound when cleared takes a whole side off it, else bound itself.
TRect ShrinkBound(const TRect& bound, const TRect& cleared) {
    TRect left = bound;
    // Cleared spans the full width here, so it can cut from the top or the bottom. With bound
    // 0..100 both ways, clearing rows 0..30 gives Top = 30, while clearing rows 40..60 leaves two
    // separate strips and bound stays whole.
    if (cleared.Left <= bound.Left && cleared.Right >= bound.Right) {
        if (cleared.Top <= bound.Top && cleared.Bottom > bound.Top)
            left.Top = cleared.Bottom;
        else if (cleared.Bottom >= bound.Bottom && cleared.Top < bound.Bottom)
            left.Bottom = cleared.Top;
    } else if (cleared.Top <= bound.Top && cleared.Bottom >= bound.Bottom) {
        if (cleared.Left <= bound.Left && cleared.Right > bound.Left)
            left.Left = cleared.Right;
        else if (cleared.Right >= bound.Right && cleared.Left < bound.Right)
            left.Right = cleared.Left;
    }
    // When cleared covers all of bound, the moved edge meets or passes the opposite one; such a
    // rectangle is returned as the plain empty one.
    return left.IsEmpty() ? TRect{} : left;
}

// The smallest rectangle holding the pixels of part that are not transparent.
TRect PixelsOf(const TTilePart& part) {
    TRect found;
    for (int y = 0; y < int(part.Area.Height()); ++y) {
        // Pixels starts at the top-left of part.Area, but rows lie a full tile stride apart even
        // when the area is narrower than a tile.
        const std::uint8_t* row = part.Pixels + std::size_t(y) * TTile::Stride;
        int first = 0;
        const int width = int(part.Area.Width());
        while (first < width && row[std::size_t(first) * 4 + 3] == 0)
            ++first;
        // A row with no alpha must be left here: the backward scan below has no lower limit and
        // relies on a visible pixel to stop it.
        if (first == width)
            continue;
        int end = width;
        while (row[std::size_t(end - 1) * 4 + 3] == 0)
            --end;
        found = UnionRect(found, {part.Area.Left + first, part.Area.Top + y, part.Area.Left + end,
                                  part.Area.Top + y + 1});
    }
    return found;
}

} // namespace

TImageLayer::TImageLayer(int width, int height)
    : FSurface(std::make_unique<TTileSurface>(width, height)) {
    Prepare();
    // A new surface is wholly transparent, so the empty FBound is already exact. The other
    // constructors leave it unknown, and the first Bound call scans their pixels.
    FBoundKnown = true;
}

TImageLayer::TImageLayer(const TBitmap& pixels)
    : FSurface(std::make_unique<TTileSurface>(pixels.Width(), pixels.Height())) {
    FSurface->CopyFrom(0, 0, pixels, pixels.BoundsRect());
    Prepare();
}

TImageLayer::TImageLayer(std::unique_ptr<TTileSurface> surface) : FSurface(std::move(surface)) {
    Prepare();
}

void TImageLayer::Prepare() {
    TTileCanvas& canvas = FSurface->Canvas();
    canvas.Brush.SetColor(clKeyColor);
    canvas.Brush.SetStyle(bsSolid);
    FSurface->OnChange = [this](TObject* sender) { Change(sender); };
    FVisible = 1;
}

TImageLayer::~TImageLayer() {
    // The surface must not notify a layer that is going away.
    FSurface->OnChange = nullptr;
}

std::unique_ptr<TBitmap> TImageLayer::ToBitmap() const {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(Width(), Height());
    FSurface->CopyTo(*bitmap, 0, 0, BoundsRect());
    return bitmap;
}

TColor TImageLayer::Pixel(int x, int y) const {
    return WordColor(FSurface->Cursor(y).Load(x));
}

// FBound does not grow here, so after writing a visible pixel outside it the caller has to call
// PixelsReplaced, or Bound may miss that pixel.
void TImageLayer::PutPixel(int x, int y, TColor color) {
    FSurface->Cursor(y).Store(x, PixelWord(color));
}

void TImageLayer::SetVisible(std::uint8_t value) {
    // The bytes are compared, not the visibility they mean: going from 1 to 2 stores the new byte
    // and notifies although the layer was visible before and after.
    if (value == FVisible)
        return;
    FVisible = value;
    Change(this);
}

void TImageLayer::Change(TObject* sender) {
    if (sender == FSurface.get())
        Touch(FSurface->LastChange());
    if (FOnChange)
        FOnChange(sender);
}

void TImageLayer::Clear() {
    ClearRect(FSurface->BoundsRect());
}

void TImageLayer::ClearRect(const TRect& rect) {
    // The bound is saved first because Changed comes back through Change and Touch, which would
    // add the erased area to FBound. The shrunken bound is worked out from the saved one
    // afterwards.
    const TRect bound = FBound;
    const bool known = FBoundKnown;
    FSurface->Changed(FSurface->Erase(rect));
    const TRect cleared = IntersectRect(rect, FSurface->BoundsRect());
    // An unknown bound becomes known only when the whole surface was cleared, since a partial
    // clear says nothing about the pixels elsewhere.
    if (known || cleared == FSurface->BoundsRect()) {
        FBound = ShrinkBound(known ? bound : cleared, cleared);
        FBoundKnown = true;
    }
}

void TImageLayer::DrawTo(TCanvas& canvas, const TRect& source, const TRect& dest) const {
    TBitmapRows target(canvas.Bitmap());
    canvas.Bitmap().Changed(BlitRows(target, TBox{dest.Left, dest.Top, dest.Right, dest.Bottom},
                                     *FSurface, source, TKeyMode::Skip, KeyWord(clKeyColor), 0));
}

void TImageLayer::DrawTo(TTileCanvas& canvas, const TRect& source, const TRect& dest) const {
    TTileSurface& target = canvas.Surface();
    if (&target == FSurface.get())
        return;
    const TTileSurface::TKeep keep(target);
    if (!BlendsOnto(source)) {
        // A stretched copy goes through one call for the whole area, because the per-tile path
        // below only shifts each part by a fixed offset and cannot scale.
        if (dest.Width() != source.Width() || dest.Height() != source.Height() ||
            source.IsEmpty()) {
            target.Changed(BlitRows(target, TBox{dest.Left, dest.Top, dest.Right, dest.Bottom},
                                    *FSurface, source, TKeyMode::Skip, KeyWord(clKeyColor), 0));
            return;
        }
        // A blank tile draws nothing: only the others are copied, so that the target's tiles
        // under blank ones are not written and stay shared with its snapshots.
        const int dx = dest.Left - source.Left;
        // With source.Left = 100 and dest.Left = 40, dx is -60, so a part starting at x = 128
        // lands at x = 68.
        const int dy = dest.Top - source.Top;
        FSurface->ForEachTile(source, [&](const TTilePart& part) {
            if (part.Content == TTileContent::Empty)
                return;
            BlitRows(target,
                     TBox{part.Area.Left + dx, part.Area.Top + dy, part.Area.Right + dx,
                          part.Area.Bottom + dy},
                     *FSurface, part.Area, TKeyMode::Skip, KeyWord(clKeyColor), 0);
        });
        target.Changed(ClipToSize(target.Width(), target.Height(),
                                  TBox{dest.Left, dest.Top, dest.Right, dest.Bottom}));
        return;
    }
    // Blended by opacity and mode, row by row along the runs both surfaces share.
    const TRect from = IntersectRect(source, FSurface->BoundsRect());
    const int dx = dest.Left - source.Left;
    const int dy = dest.Top - source.Top;
    const TRect to =
        IntersectRect({from.Left + dx, from.Top + dy, from.Right + dx, from.Bottom + dy},
                      IntersectRect(dest, target.BoundsRect()));
    // A blank tile leaves what lies under it as it was, in every mode: it is not written.
    FSurface->ForEachTile(from, [&](const TTilePart& part) {
        if (part.Content == TTileContent::Empty)
            return;
        const TRect area = IntersectRect(
            {part.Area.Left + dx, part.Area.Top + dy, part.Area.Right + dx, part.Area.Bottom + dy},
            to);
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right;) {
                // The offset means tile edges of the two surfaces need not line up, so each step
                // takes the shortest run. With 64 pixels readable, 20 writable and 50 left in the
                // area, it blends 20 and asks for new runs.
                const TConstRowRun in = FSurface->Read(x - dx, y - dy);
                const TRowRun out = target.Write(x, y);
                const int count = std::min({in.Count, out.Count, area.Right - x});
                BlendRow(FMode, out.Data, in.Data, count, FOpacity);
                x += count;
            }
    });
    target.Changed(to);
}

void TImageLayer::CopyTo(TImageLayer& target, const TRect& rect) const {
    TTileSurface& surface = target.Surface();
    if (&surface == FSurface.get())
        return;
    const TTileSurface::TKeep keep(surface);
    // Transparent over transparent needs no copy, so blank tiles stay blank and shared.
    FSurface->ForEachTile(rect, [&](const TTilePart& part) {
        bool clear = part.Content == TTileContent::Empty;
        if (clear)
            surface.ForEachTile(part.Area, [&clear](const TTilePart& under) {
                // One target tile with content is enough to force the copy, which then erases it
                // with the transparent pixels. A part lying wholly outside the target visits no
                // tile, stays clear and is skipped.
                clear = clear && under.Content == TTileContent::Empty;
            });
        if (!clear)
            BlitRows(surface,
                     TBox{part.Area.Left, part.Area.Top, part.Area.Right, part.Area.Bottom},
                     *FSurface, part.Area, TKeyMode::Copy, NoKey, 0);
    });
    surface.Changed(IntersectRect(IntersectRect(rect, BoundsRect()), surface.BoundsRect()));
}

bool TImageLayer::BlendsOnto(const TRect& area) const {
    // Opacity or mode alone settles the answer, so the tiles are looked at only for a plain layer.
    if (!Plain())
        return true;
    bool partial = false;
    FSurface->ForEachTile(area, [&partial](const TTilePart& tile) {
        partial |= tile.Content == TTileContent::Translucent;
    });
    return partial;
}

void TImageLayer::Resize(int width, int height) {
    // Saved before SetSize, so that a change reported during the resize cannot widen the result. A
    // bound of 10..90 cut to a size of 50 becomes 10..50; whether the bound is known does not
    // change.
    const TRect bound = FBound;
    FSurface->SetSize(width, height);
    // New pixels are clKeyColor, so the bound keeps what it held inside the new size.
    FBound = IntersectRect(bound, FSurface->BoundsRect());
}

void TImageLayer::SetOpacity(int opacity) {
    const auto value = std::uint8_t(std::clamp(opacity, 0, 255));
    // Compared after clamping, so asking for 300 on a layer already at 255 notifies nobody.
    if (value == FOpacity)
        return;
    FOpacity = value;
    Change(this);
}

void TImageLayer::SetMode(TBlendMode mode) {
    if (mode == FMode)
        return;
    FMode = mode;
    Change(this);
}

void TImageLayer::TakeBack(TTileSurface& kept) {
    FSurface->Exchange(kept);
    // Marked unknown before the notification, so a handler that asks for Bound gets a fresh scan
    // of the tiles just taken back.
    FBoundKnown = false;
    FSurface->Changed(FSurface->BoundsRect());
}

void TImageLayer::Touch(const TRect& area) {
    FBound = UnionRect(FBound, IntersectRect(area, FSurface->BoundsRect()));
}

void TImageLayer::PixelsReplaced() {
    FBoundKnown = false;
}

TRect TImageLayer::Bound() const {
    if (FBoundKnown)
        return FBound;
    TRect bound;
    FSurface->ForEachTile(FSurface->BoundsRect(), [&](const TTilePart& part) {
        // Opaque tiles count whole and empty ones not at all; only the remaining tiles have their
        // pixels read. The result is cached even though the method is const.
        if (part.Content == TTileContent::Opaque)
            bound = UnionRect(bound, part.Area);
        else if (part.Content != TTileContent::Empty)
            bound = UnionRect(bound, PixelsOf(part));
    });
    FBound = bound;
    FBoundKnown = true;
    return FBound;
}

TRect TImageLayer::CheapBound() const {
    return FBoundKnown ? FBound : FSurface->BoundsRect();
}

bool TImageLayer::TileOpaque(int column, int row) const {
    // Stays false when no part is visited, so a tile position outside the picture is not reported
    // as opaque.
    bool opaque = false;
    FSurface->ForEachTile(
        {column * TileWidth, row * TileHeight, (column + 1) * TileWidth, (row + 1) * TileHeight},
        [&](const TTilePart& part) { opaque = part.Content == TTileContent::Opaque; });
    return opaque;
}
