/*
 * Hands each drawing operation to the drawing templates, the flood fill or the blitter, and passes
 * the rectangle they return to the bitmap's Changed. Shapes and lines go through a TBitmapRows
 * made afresh for the call, while flood fills and copies take the bitmap itself. The pen position
 * and the dot phase carry over from one LineTo to the next until MoveTo sets them anew.
 */
#include "platform/Canvas.h"

#include "platform/Bitmap.h"
#include "platform/BitmapRows.h"
#include "platform/Blitter.h"
#include "platform/Box.h"
#include "platform/CanvasDrawing.h"
#include "platform/FloodFill.h"
#include "platform/PixelWord.h"

void TBrush::SetColor(TColor color) {
    FColor = color;
    if (FStyle == bsClear)
        FStyle = bsSolid;
}

void TBrush::SetStyle(TBrushStyle style) {
    FStyle = style;
    // The earlier colour is not kept: going back to bsSolid paints white until SetColor is called.
    if (style == bsClear)
        FColor = clWhite;
}

TBitmapRows TCanvas::Rows() const {
    return TBitmapRows(FBitmap);
}

void TCanvas::FillRect(const TRect& rect) {
    // The argument is evaluated first, so the pixels are painted before Changed runs.
    FBitmap.Changed(FillRectUnnotified(rect));
}

TRect TCanvas::FillRectUnnotified(const TRect& rect) {
    TBitmapRows rows = Rows();
    return drawing::FillRect(rows, Brush, rect);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    TBitmapRows rows = Rows();
    FBitmap.Changed(drawing::Rectangle(rows, Pen, Brush, x1, y1, x2, y2));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    TBitmapRows rows = Rows();
    FBitmap.Changed(drawing::Ellipse(rows, Pen, Brush, x1, y1, x2, y2));
}

void TCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
    FDotPhase = 0;
}

void TCanvas::LineTo(int x, int y) {
    TBitmapRows rows = Rows();
    // Advances FDotPhase by reference: 3 steps from phase 0 leave 1, so the next dotted segment
    // starts with a gap.
    const TRect touched = drawing::StrokeSegment(rows, Pen, FPenPos, {x, y}, FDotPhase);
    FPenPos = {x, y};
    FBitmap.Changed(touched);
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    TBitmapRows rows = Rows();
    // The dots run on a phase local to the call, so FDotPhase stays as it was.
    FBitmap.Changed(drawing::Polyline(rows, Pen, points));
}

void TCanvas::FloodFill(int x, int y, TColor color) {
    FloodFill(x, y, color, FBitmap.BoundsRect());
}

void TCanvas::FloodFill(int x, int y, TColor color, const TRect& within) {
    TRect touched;
    // Under a bsClear brush touched stays empty, but Changed is still called.
    if (Brush.Style() != bsClear)
        touched = FloodFillSurface(FBitmap, x, y, KeyWord(color), PixelWord(Brush.Color()), within);
    FBitmap.Changed(touched);
}

TColor TCanvas::Pixels(int x, int y) const {
    return FBitmap.BoundsRect().Contains(x, y) ? FBitmap.GetPixel(x, y) : clInvalid;
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    TBitmapRows rows = Rows();
    FBitmap.Changed(drawing::SetPixel(rows, x, y, color));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
    FBitmap.Changed(Blit(FBitmap, TBox{dest.Left, dest.Top, dest.Right, dest.Bottom},
                         source.Bitmap(), src, TKeyMode::Copy, NoKey, 0));
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor color) {
    const TKeyMode mode = Brush.Style() == bsClear ? TKeyMode::Skip : TKeyMode::Replace;
    FBitmap.Changed(Blit(FBitmap, TBox{dest.Left, dest.Top, dest.Right, dest.Bottom}, bitmap, src,
                         mode, KeyWord(color), PixelWord(Brush.Color())));
}

void TCanvas::Draw(int x, int y, const TBitmap& graphic) {
    // Widened before adding, so an x near the int limit plus the width cannot overflow.
    const TBox dest{x, y, std::int64_t(x) + graphic.Width(), std::int64_t(y) + graphic.Height()};
    const TKeyMode mode = graphic.Transparent ? TKeyMode::Skip : TKeyMode::Copy;
    const std::uint32_t key = graphic.Transparent ? KeyWord(graphic.TransparentColor) : NoKey;
    FBitmap.Changed(Blit(FBitmap, dest, graphic, graphic.BoundsRect(), mode, key, 0));
}
