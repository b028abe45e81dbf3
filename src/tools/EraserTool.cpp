/*
 * Sets up an erasing stroke at press, copying the layer and saving it for undo before the clear
 * empties the same rectangle.
 */
#include "tools/EraserTool.h"

void TEraserTool::Press(TToolGesture& gesture, TPoint, TImageLayer& current) {
    Prepare(gesture);
    TLayerStack& stack = *gesture.Stack;
    TTileCanvas& canvas = stack.WorkLayer().GetCanvas();
    current.CopyTo(stack.WorkLayer(), gesture.ClientRect);
    stack.SaveForUndo(current, gesture.ClientRect);
    current.ClearRect(gesture.ClientRect);
    SetPenAndBrush(canvas, clKeyColor, psSolid, clKeyColor, bsSolid);
}
