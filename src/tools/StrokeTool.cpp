#include "tools/StrokeTool.h"

void TStrokeTool::Press(TToolGesture& gesture, TPoint point, TImageLayer& current) {
    SetWidth(gesture);
    TTool::Press(gesture, point, current);
}

void TStrokeTool::Move(TToolGesture& gesture, TPoint point) {
    TCanvas& canvas = gesture.Stack->WorkLayer().GetCanvas();
    canvas.MoveTo(gesture.StartPoint.X, gesture.StartPoint.Y);
    canvas.LineTo(point.X, point.Y);
    gesture.StartPoint = point;
}

void TStrokeTool::Release(TToolGesture& gesture, TPoint, TImageLayer&) {
    Cancel(gesture);
}

void TStrokeTool::Cancel(TToolGesture& gesture) {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = 1;
}

void TStrokeTool::SetWidth(TToolGesture& gesture) const {
    gesture.Stack->WorkLayer().GetCanvas().Pen.Width = FWidth;
}
