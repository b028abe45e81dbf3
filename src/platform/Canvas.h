#pragma once
// TCanvas: the drawing operations on a TBitmap, with their exact pixel effects.
//
// Every operation that can change pixels clips to the bitmap and then notifies the
// bitmap's OnChange exactly once, after the pixels changed, even when nothing was inside
// the bitmap. Moving the pen and changing the pen or the brush notify nothing.

#include "platform/Types.h"

#include <span>

class TBitmap;
class TBitmapRows;

enum TPenStyle { psSolid, psDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1;
};

// A brush follows two rules: setting the style to bsClear also sets the colour to clWhite,
// and setting a colour while the style is bsClear makes the style bsSolid.
class TBrush {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle style);
    // An optional pattern, tiled from the canvas origin; not owned. It replaces the
    // colour for fills while set.
    const TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(const TBitmap* pattern) { FBitmap = pattern; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    const TBitmap* FBitmap = nullptr;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : FBitmap(bitmap) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBitmap& Bitmap() const { return FBitmap; }

    TPen Pen;
    TBrush Brush;

    // Paints the rectangle's columns Left..Right-1 and rows Top..Bottom-1 with the brush;
    // a bsClear brush paints nothing.
    void FillRect(const TRect& rect);
    // Paints as FillRect does without notifying the bitmap, and returns the area that
    // FillRect would notify. Several threads may paint disjoint rectangles at once.
    TRect FillRectUnnotified(const TRect& rect);
    // Orders the corners first, so the box covers columns min..max-1 and rows min..max-1
    // and is empty when the two X or the two Y are equal. The border is drawn with the pen,
    // the inside with the brush. With a psClear pen the whole figure shrinks by one pixel to
    // the right and below (columns min..max-2): a figure without outline loses its border.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    // The ellipse inscribed in the box Rectangle would cover: outline with the pen, inside
    // with the brush.
    void Ellipse(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    TPoint PenPos() const { return FPenPos; }
    // A line from the pen position to (x, y), which becomes the pen position. A 1-pixel pen
    // leaves the end point unpainted; a wider pen strokes a band of its width centred on the
    // segment with round ends (a zero-length segment leaves a round dot).
    void LineTo(int x, int y);
    // Consecutive LineTo calls through the points, not closed; one notification. The pen
    // position is not changed.
    void Polyline(std::span<const TPoint> points);
    // Surface fill: every pixel of exactly color connected to (x, y), 4-neighbourly, takes
    // the brush colour. Nothing happens outside the bitmap.
    void FloodFill(int x, int y, TColor color);
    // The same, reaching no pixel outside within.
    void FloodFill(int x, int y, TColor color, const TRect& within);
    // The stored colour, or clInvalid outside the bitmap.
    TColor Pixels(int x, int y) const;
    // Sets one pixel; outside the bitmap nothing changes.
    void SetPixels(int x, int y, TColor color);
    // Copies source's rectangle src onto dest of this canvas; equal sizes copy 1:1, others
    // stretch by nearest neighbour. Pixels outside either bitmap are left out.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& src);
    // Copies bitmap's rectangle src onto dest. Source pixels of exactly color (all 24 bits)
    // leave the target unchanged under a bsClear brush and take the brush colour under a
    // solid one; every other pixel is copied unchanged. No blending.
    void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor color);
    // Copies the whole graphic with its top-left at (x, y), skipping its TransparentColor
    // pixels when it is Transparent.
    void Draw(int x, int y, const TBitmap& graphic);

private:
    TBitmapRows Rows() const;

    TBitmap& FBitmap;
    TPoint FPenPos;
    // Where the dotted pen's pattern stands, so consecutive segments continue it.
    int FDotPhase = 0;
};
