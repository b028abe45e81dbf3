#pragma once
// The figure tools: a filled rectangle, a filled ellipse and a 1-pixel line spanned by the
// press point and the pointer, redrawn as a rubber band on every move; the release commits
// the last one.

#include "tools/Tool.h"

class TFigureTool : public TTool {
public:
    bool DrawsOnLayer() const override { return true; }
    void Move(TToolGesture& gesture, TPoint point) override;

protected:
    // Draws the figure from start to point on the cleared work layer's canvas.
    virtual void DrawFigure(TCanvas& canvas, TPoint start, TPoint point) const = 0;
};

// Covers min..max-1 of the two corners' columns and rows.
class TRectangleTool : public TFigureTool {
protected:
    void DrawFigure(TCanvas& canvas, TPoint start, TPoint point) const override;
};

// The ellipse inscribed in the rectangle's box.
class TEllipseTool : public TFigureTool {
protected:
    void DrawFigure(TCanvas& canvas, TPoint start, TPoint point) const override;
};

// Leaves its end point unpainted.
class TLineTool : public TFigureTool {
protected:
    void DrawFigure(TCanvas& canvas, TPoint start, TPoint point) const override;
};
