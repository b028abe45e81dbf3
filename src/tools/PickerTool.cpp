#include "tools/PickerTool.h"

void TPickerTool::Move(TToolGesture& gesture, TPoint point) {
    if (const TColor shown = gesture.Stack->Canvas().Pixels(point.X, point.Y); shown != clInvalid)
        gesture.Host->PickColor(shown);
}
