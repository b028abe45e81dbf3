#include "tools/FigureTool.h"

void TFigureTool::Move(TToolGesture& gesture, TPoint point) {
    const TPoint start = gesture.StartPoint;
    RedrawFigure(gesture, [&](TCanvas& canvas) { DrawFigure(canvas, start, point); });
}

void TRectangleTool::DrawFigure(TCanvas& canvas, TPoint start, TPoint point) const {
    canvas.Rectangle(start.X, start.Y, point.X, point.Y);
}

void TEllipseTool::DrawFigure(TCanvas& canvas, TPoint start, TPoint point) const {
    canvas.Ellipse(start.X, start.Y, point.X, point.Y);
}

void TLineTool::DrawFigure(TCanvas& canvas, TPoint start, TPoint point) const {
    canvas.MoveTo(start.X, start.Y);
    canvas.LineTo(point.X, point.Y);
}
