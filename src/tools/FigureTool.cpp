/*
 * Turns the press point and the pointer into a figure on the work layer. The shared move applies
 * the Shift constraint and redraws through each tool's DrawFigure, so the pixels left by the last
 * move are what the engine commits. Rectangle and ellipse share one drawing routine, while the
 * line draws with the canvas pen and manages its width around the gesture.
 */
#include "tools/FigureTool.h"

#include "tools/FigureOutline.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// A distance along one axis towards the sign of the pointer's; a zero distance counts as
// positive.
int Toward(int sign, std::int64_t length) {
    return int(sign < 0 ? -length : length);
}

// The figure in the gesture's style: the design's filled figure through the canvas, whose
// pen and brush the press set to the drawing colour, or an outlined one.
void DrawStyled(const TToolGesture& gesture, TTileCanvas& canvas, TFigureShape shape, TPoint start,
                TPoint point) {
    const TToolOptions& options = *gesture.Options;
    if (options.FigureStyle == fgFilled) {
        if (shape == TFigureShape::Rectangle)
            canvas.Rectangle(start.X, start.Y, point.X, point.Y);
        else
            canvas.Ellipse(start.X, start.Y, point.X, point.Y);
        return;
    }
    const std::optional<TColor> inside = options.FigureStyle == fgOutlinedFilled
                                             ? std::optional<TColor>(gesture.OtherColor)
                                             : std::nullopt;
    // The ellipse takes its outline width from the rectangle's setting too; without an inside
    // colour only the outline is painted.
    DrawOutlinedFigure(canvas.Surface(), shape, {start.X, start.Y, point.X, point.Y},
                       options.Width(tkRectangle), gesture.Color, inside);
}

} // namespace

TPoint SquareCorner(TPoint start, TPoint point) {
    // Widened before subtracting, because the difference of two int coordinates may not fit in an
    // int.
    const std::int64_t dx = std::int64_t(point.X) - start.X;
    const std::int64_t dy = std::int64_t(point.Y) - start.Y;
    const std::int64_t side = std::max(std::llabs(dx), std::llabs(dy));
    // From (10,10) towards (14,7) the side is 4 and the corner (14,6); towards (10,7), dx is 0 and
    // counts as positive, giving (13,7).
    return {int(start.X + Toward(int(dx > 0) - int(dx < 0), side)),
            int(start.Y + Toward(int(dy > 0) - int(dy < 0), side))};
}

// Horizontal while |dy| < tan(22.5 degrees) |dx|, that is (|dx| + |dy|)^2 < 2 dx^2, vertical
// likewise, diagonal otherwise; exact in integers.
TPoint Snapped45(TPoint start, TPoint point) {
    const std::int64_t dx = std::int64_t(point.X) - start.X;
    const std::int64_t dy = std::int64_t(point.Y) - start.Y;
    const std::int64_t ax = std::llabs(dx);
    const std::int64_t ay = std::llabs(dy);
    const std::int64_t sum = ax + ay;
    // With dx 10 and dy 4, 196 < 200 gives horizontal; with dy 5, 225 passes neither test and the
    // end is the diagonal (10,10) away. Without any movement both tests are 0 < 0, so the result
    // is start itself.
    if (sum * sum < 2 * ax * ax)
        return {point.X, start.Y};
    if (sum * sum < 2 * ay * ay)
        return {start.X, point.Y};
    return SquareCorner(start, point);
}

void TFigureTool::Move(TToolGesture& gesture, TPoint point) {
    const TPoint start = gesture.StartPoint;
    // Shift is read afresh by the engine for each call, so pressing or letting go of it mid-drag
    // takes effect at the next move.
    const TPoint end = gesture.Shift ? Constrained(start, point) : point;
    RedrawFigure(gesture, [&](TTileCanvas& canvas) { DrawFigure(gesture, canvas, start, end); });
}

void TRectangleTool::DrawFigure(const TToolGesture& gesture, TTileCanvas& canvas, TPoint start,
                                TPoint point) const {
    DrawStyled(gesture, canvas, TFigureShape::Rectangle, start, point);
}

void TEllipseTool::DrawFigure(const TToolGesture& gesture, TTileCanvas& canvas, TPoint start,
                              TPoint point) const {
    DrawStyled(gesture, canvas, TFigureShape::Ellipse, start, point);
}

void TLineTool::Press(TToolGesture& gesture, TPoint point, TImageLayer& current) {
    // The base press sets colours and styles but not the width, so this value lasts through the
    // gesture's redraws.
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = gesture.Options->Width(tkLine);
    TFigureTool::Press(gesture, point, current);
}

void TLineTool::Release(TToolGesture& gesture, TPoint, TImageLayer&) {
    Cancel(gesture);
}

void TLineTool::Cancel(TToolGesture& gesture) {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = 1;
}

void TLineTool::DrawFigure(const TToolGesture&, TTileCanvas& canvas, TPoint start,
                           TPoint point) const {
    // Each redraw has to return to the start, or the line would continue from the previous one's
    // end.
    canvas.MoveTo(start.X, start.Y);
    canvas.LineTo(point.X, point.Y);
}
