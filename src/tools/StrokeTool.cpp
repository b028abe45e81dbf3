#include "tools/StrokeTool.h"

void TStrokeTool::Press(TToolGesture& gesture, TPoint point, TImageLayer& current) {
    Prepare(gesture);
    TTool::Press(gesture, point, current);
}

void TStrokeTool::Move(TToolGesture& gesture, TPoint point) {
    TCanvas& canvas = gesture.Stack->WorkLayer().GetCanvas();
    canvas.MoveTo(gesture.StartPoint.X, gesture.StartPoint.Y);
    canvas.LineTo(point.X, point.Y);
    gesture.StartPoint = point;
}

void TStrokeTool::Release(TToolGesture& gesture, TPoint, TImageLayer&) {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = 1;
    FLastPoint = gesture.StartPoint;
}

void TStrokeTool::Cancel(TToolGesture& gesture) {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = 1;
    FLastPoint.reset();
}

void TStrokeTool::Prepare(TToolGesture& gesture) const {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = gesture.Options->Width(FTool);
    if (gesture.Shift && FLastPoint)
        gesture.StartPoint = *FLastPoint;
}
