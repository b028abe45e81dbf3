#pragma once
// The figure tools: a rectangle, an ellipse and a line spanned by the press point and the
// pointer, redrawn as a rubber band on every move; the release commits the last one. With
// Shift the rectangle is a square, the ellipse a circle and the line keeps to multiples of 45
// degrees.

#include "tools/Tool.h"

// The corner opposite start of the square spanned from start towards point: the larger of the
// two distances along both axes, each in point's direction.
TPoint SquareCorner(TPoint start, TPoint point);
// The end of a line from start towards point at the nearest multiple of 45 degrees:
// horizontal or vertical keeping that distance, or diagonal with the larger distance.
TPoint Snapped45(TPoint start, TPoint point);

class TFigureTool : public TTool {
public:
    bool DrawsOnLayer() const override { return true; }
    void Move(TToolGesture& gesture, TPoint point) override;

protected:
    // Where the figure ends when Shift is held.
    virtual TPoint Constrained(TPoint start, TPoint point) const {
        return SquareCorner(start, point);
    }
    // Draws the figure from start to point on the cleared work layer's canvas.
    virtual void DrawFigure(const TToolGesture& gesture, TTileCanvas& canvas, TPoint start,
                            TPoint point) const = 0;
};

// Covers min..max-1 of the two corners' columns and rows: filled in the drawing colour, or
// outlined at the outline width (FigureOutline.h) with or without the other colour inside.
class TRectangleTool : public TFigureTool {
protected:
    void DrawFigure(const TToolGesture& gesture, TTileCanvas& canvas, TPoint start,
                    TPoint point) const override;
};

// The ellipse inscribed in the rectangle's box, in the rectangle's styles.
class TEllipseTool : public TFigureTool {
protected:
    void DrawFigure(const TToolGesture& gesture, TTileCanvas& canvas, TPoint start,
                    TPoint point) const override;
};

// At width 1 a thin line that leaves its end point unpainted; wider, a band with round ends.
class TLineTool : public TFigureTool {
public:
    // The pen takes the line's width for the gesture and is 1 again after it.
    void Press(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    void Release(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    void Cancel(TToolGesture& gesture) override;

protected:
    TPoint Constrained(TPoint start, TPoint point) const override {
        return Snapped45(start, point);
    }
    void DrawFigure(const TToolGesture& gesture, TTileCanvas& canvas, TPoint start,
                    TPoint point) const override;
};
