/*
 * Draws on a tiled surface by handing each operation to the shared drawing, fill and blit routines
 * and passing the rectangle they return to the surface's Changed. A TKeep opened before any pixel
 * is written holds the old tiles, so that an exception on the way puts them back. The pen position
 * and dot phase carry over between calls: MoveTo sets both, and LineTo goes on from them. Flood
 * fills compare stored words when exact and pixel words when a tolerance is given.
 */
#include "platform/TileCanvas.h"

#include "platform/Bitmap.h"
#include "platform/BitmapRows.h"
#include "platform/BlitRows.h"
#include "platform/CanvasDrawing.h"
#include "platform/FloodFill.h"
#include "platform/PixelWord.h"
#include "platform/TileSurface.h"

#include <cstdint>
#include <cstring>
#include <utility>

// The keep ends inside FillRectUnnotified, before Changed runs; in the other drawing operations it
// is still open during Changed.
void TTileCanvas::FillRect(const TRect& rect) {
    FSurface.Changed(FillRectUnnotified(rect));
}

TRect TTileCanvas::FillRectUnnotified(const TRect& rect) {
    const TTileSurface::TKeep keep(FSurface);
    return drawing::FillRect(FSurface, Brush, rect);
}

void TTileCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const TTileSurface::TKeep keep(FSurface);
    FSurface.Changed(drawing::Rectangle(FSurface, Pen, Brush, x1, y1, x2, y2));
}

void TTileCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const TTileSurface::TKeep keep(FSurface);
    FSurface.Changed(drawing::Ellipse(FSurface, Pen, Brush, x1, y1, x2, y2));
}

void TTileCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
    // Resets the phase that LineTo hands to StrokeSegment, so a line begun here does not inherit
    // the phase of the last one.
    FDotPhase = 0;
}

void TTileCanvas::LineTo(int x, int y) {
    const TTileSurface::TKeep keep(FSurface);
    const TRect touched = drawing::StrokeSegment(FSurface, Pen, FPenPos, {x, y}, FDotPhase);
    // Moved only once the segment is drawn, so a failed stroke leaves the pen where it was, and
    // before Changed, so a handler sees the new position.
    FPenPos = {x, y};
    FSurface.Changed(touched);
}

void TTileCanvas::Polyline(std::span<const TPoint> points) {
    const TTileSurface::TKeep keep(FSurface);
    FSurface.Changed(drawing::Polyline(FSurface, Pen, points));
}

void TTileCanvas::FloodFill(int x, int y, TColor color) {
    FloodFill(x, y, color, FSurface.BoundsRect());
}

void TTileCanvas::FloodFill(int x, int y, TColor color, const TRect& within) {
    FloodFill(x, y, color, within, 0);
}

namespace {

// A surface's stored words as they are, alpha included, for the exact fill: it then tells a
// pixel of partial alpha from transparency and from its colour at full strength. For pixels
// of alpha 0 and 255 alone the words stand one for one for the pixel words, so the fill
// takes the same pixels either way.
class TStoredWords {
public:
    explicit TStoredWords(TTileSurface& surface) : FSurface(surface) {}
    int Width() const { return FSurface.Width(); }
    int Height() const { return FSurface.Height(); }
    TTileSurface::TStoredCursor Cursor(int y) { return FSurface.StoredCursor(y); }

    // The stored word of a pixel word written by the key colour's rule.
    static std::uint32_t Stored(std::uint32_t word) {
        std::uint8_t bytes[4];
        StorePremultiplied(bytes, word);
        return TTileSurface::LoadStored(bytes);
    }

private:
    TTileSurface& FSurface;
};

} // namespace

void TTileCanvas::FloodFill(int x, int y, TColor color, const TRect& within, int tolerance) {
    const TTileSurface::TKeep keep(FSurface);
    TRect touched;
    // A clear brush fills nothing; touched then stays empty, but Changed is still called.
    if (Brush.Style() != bsClear) {
        const std::uint32_t seed = KeyWord(color);
        const std::uint32_t paint = PixelWord(Brush.Color());
        // A colour whose key word is NoKey ends up here at any tolerance and fills nothing.
        if (seed == NoKey || tolerance <= 0) {
            // The pixel at the point is the fill's seed when it reads as color.
            TStoredWords words(FSurface);
            // The bounds test comes first because a point outside has no pixel to read. The seed
            // passed on is the stored word found there, not color itself, so only pixels that
            // match in alpha as well are taken.
            if (FSurface.BoundsRect().Contains(x, y) && seed != NoKey &&
                drawing::Pixel(std::as_const(FSurface), x, y) == color)
                touched = FloodFillRows(words, x, y, words.Cursor(y).Load(x),
                                        TStoredWords::Stored(paint), within);
        } else {
            touched = FloodFillRows(FSurface, x, y, TColorTolerance(seed, tolerance, KeyPixelWord),
                                    paint, within);
        }
    }
    FSurface.Changed(touched);
}

TColor TTileCanvas::Pixels(int x, int y) const {
    // Read through a const reference, so that looking at a pixel cannot make a tile the surface's
    // own.
    return drawing::Pixel(std::as_const(FSurface), x, y);
}

void TTileCanvas::SetPixels(int x, int y, TColor color) {
    const TTileSurface::TKeep keep(FSurface);
    FSurface.Changed(drawing::SetPixel(FSurface, x, y, color));
}

void TTileCanvas::CopyRect(const TRect& dest, const TTileCanvas& source, const TRect& src) {
    const TTileSurface::TKeep keep(FSurface);
    const TBox box{dest.Left, dest.Top, dest.Right, dest.Bottom};
    TRect touched;
    if (&source.FSurface == &FSurface) {
        // The copy reads a snapshot, which shares the tiles: only tiles written are copied.
        const auto snapshot = FSurface.Share();
        touched = BlitRows(FSurface, box, std::as_const(*snapshot), src, TKeyMode::Copy, NoKey, 0);
    } else {
        touched =
            BlitRows(FSurface, box, std::as_const(source.FSurface), src, TKeyMode::Copy, NoKey, 0);
    }
    FSurface.Changed(touched);
}

void TTileCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
    const TTileSurface::TKeep keep(FSurface);
    FSurface.Changed(BlitRows(FSurface, TBox{dest.Left, dest.Top, dest.Right, dest.Bottom},
                              TConstBitmapRows(source.Bitmap()), src, TKeyMode::Copy, NoKey, 0));
}

void TTileCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src,
                            TColor color) {
    const TTileSurface::TKeep keep(FSurface);
    // With a clear brush, pixels of the key colour are left out; otherwise the brush colour takes
    // their place.
    const TKeyMode mode = Brush.Style() == bsClear ? TKeyMode::Skip : TKeyMode::Replace;
    FSurface.Changed(BlitRows(FSurface, TBox{dest.Left, dest.Top, dest.Right, dest.Bottom},
                              TConstBitmapRows(bitmap), src, mode, KeyWord(color),
                              PixelWord(Brush.Color())));
}

void TTileCanvas::Draw(int x, int y, const TBitmap& graphic) {
    const TTileSurface::TKeep keep(FSurface);
    // Summed in 64 bits: x near the int limit plus the width would overflow an int.
    const TBox dest{x, y, std::int64_t(x) + graphic.Width(), std::int64_t(y) + graphic.Height()};
    const TKeyMode mode = graphic.Transparent ? TKeyMode::Skip : TKeyMode::Copy;
    const std::uint32_t key = graphic.Transparent ? KeyWord(graphic.TransparentColor) : NoKey;
    FSurface.Changed(
        BlitRows(FSurface, dest, TConstBitmapRows(graphic), graphic.BoundsRect(), mode, key, 0));
}
