/*
 * Reports the topmost layer colour under the pointer to the host, already on a click, since the
 * press counts as a move.
 */
#include "tools/PickerTool.h"

#include "document/StackCompositor.h"

void TPickerTool::Move(TToolGesture& gesture, TPoint point) {
    if (!gesture.ClientRect.Contains(point.X, point.Y))
        return;
    if (const std::optional<TColor> color = TopmostLayerColor(*gesture.Stack, point))
        gesture.Host->PickColor(*color);
    else
        gesture.Host->NothingToPick();
}
