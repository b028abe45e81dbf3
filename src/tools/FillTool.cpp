#include "tools/FillTool.h"

void TFillTool::Press(TToolGesture& gesture, TPoint point, TImageLayer& current) {
    current.CopyTo(gesture.Stack->WorkLayer(), gesture.ClientRect);
    TTool::Press(gesture, point, current);
}

// Only what the canvas shows takes part: the hidden part of the work layer holds none of the
// layer's pixels.
void TFillTool::Move(TToolGesture& gesture, TPoint point) {
    TTileCanvas& canvas = gesture.Stack->WorkLayer().GetCanvas();
    canvas.FloodFill(point.X, point.Y, canvas.Pixels(point.X, point.Y), gesture.ClientRect);
}
