#pragma once
// TTileCanvas: the drawing operations of TCanvas on a TTileSurface, with the same pixels and
// notifications: every operation that can change pixels notifies the surface's OnChange once,
// after the pixels changed. The key colour is drawn as transparent and read back as itself
// (TileSurface.h). An operation refused for want of memory part-way leaves every
// pixel as it was.

#include "platform/Canvas.h"
#include "platform/Types.h"

#include <span>

class TBitmap;
class TTileSurface;

class TTileCanvas {
public:
    explicit TTileCanvas(TTileSurface& surface) : FSurface(surface) {}
    TTileCanvas(const TTileCanvas&) = delete;
    TTileCanvas& operator=(const TTileCanvas&) = delete;

    TTileSurface& Surface() const { return FSurface; }

    TPen Pen;
    TBrush Brush;

    // Each operation does what TCanvas's of the same name does (Canvas.h).
    void FillRect(const TRect& rect);
    TRect FillRectUnnotified(const TRect& rect);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    TPoint PenPos() const { return FPenPos; }
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    void FloodFill(int x, int y, TColor color);
    void FloodFill(int x, int y, TColor color, const TRect& within);
    // The fill of the pixels connected to (x, y) whose colour lies within tolerance of color
    // (ColorTolerance.h), transparency matching only transparency; tolerance 0 is the fill
    // above. Pixels compare by the colour Pixels reads, whatever their alpha.
    void FloodFill(int x, int y, TColor color, const TRect& within, int tolerance);
    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color);
    // Copies source's rectangle src onto dest; source may be this canvas.
    void CopyRect(const TRect& dest, const TTileCanvas& source, const TRect& src);
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& src);
    void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor color);
    void Draw(int x, int y, const TBitmap& graphic);

private:
    TTileSurface& FSurface;
    TPoint FPenPos;
    int FDotPhase = 0;
};
