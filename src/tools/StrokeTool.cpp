/*
 * Draws a stroke segment by segment on the work layer, each move advancing the gesture's start
 * point to where the next segment begins. State kept between gestures lets a Shift press join the
 * previous stroke of the same tool object.
 */
#include "tools/StrokeTool.h"

#include "platform/Coverage.h"
#include "platform/SmoothDrawing.h"

#include <utility>

void TStrokeTool::Press(TToolGesture& gesture, TPoint point, TImageLayer& current) {
    Prepare(gesture);
    TTool::Press(gesture, point, current);
}

void TStrokeTool::Move(TToolGesture& gesture, TPoint point) {
    TTileCanvas& canvas = gesture.Stack->WorkLayer().GetCanvas();
    // The exchange clears the flag on the first move whatever the outcome, so a later move that
    // stays in place is not taken for a dot.
    const bool dot = std::exchange(FPressMove, false) && gesture.StartPoint == point;
    if (gesture.Options->Smooth && (FTool == tkPen || FTool == tkBrush)) {
        // The work layer keeps the largest coverage of the stroke's segments, and the commit
        // lays it over the layer.
        TTileSurface& surface = canvas.Surface();
        const int hardness = FTool == tkBrush ? gesture.Options->BrushHardness : 100;
        surface.Changed(DrawCoverage(surface,
                                     TCoverage::Segment(gesture.StartPoint, point, canvas.Pen.Width,
                                                        hardness, gesture.ClientRect),
                                     canvas.Pen.Color));
        gesture.StartPoint = point;
        return;
    }
    if (dot && canvas.Pen.Width <= 1) {
        // The 1-pixel line would leave its only point out.
        canvas.SetPixels(point.X, point.Y, canvas.Pen.Color);
    } else {
        canvas.MoveTo(gesture.StartPoint.X, gesture.StartPoint.Y);
        canvas.LineTo(point.X, point.Y);
    }
    gesture.StartPoint = point;
}

void TStrokeTool::Release(TToolGesture& gesture, TPoint, TImageLayer&) {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = 1;
    // The moves have advanced StartPoint to the last point drawn to, which is what a later Shift
    // press joins.
    FLastPoint = gesture.StartPoint;
}

void TStrokeTool::Cancel(TToolGesture& gesture) {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = 1;
    // A cancelled stroke is not committed, so there is no end to join.
    FLastPoint.reset();
}

void TStrokeTool::Prepare(TToolGesture& gesture) {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = gesture.Options->Width(FTool);
    const bool joins = gesture.Shift && FLastPoint;
    // Replaced before the engine's first move, which then draws the joining segment instead of a
    // dot.
    if (joins)
        gesture.StartPoint = *FLastPoint;
    FPressMove = !joins;
}
