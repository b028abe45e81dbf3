#pragma once
// The eyedropper: every move hands the host the colour of the topmost visible layer that
// covers the point, not the checkerboard the canvas shows where no layer does; over such a
// spot the colour stays and the host is told. It draws nothing, so a hidden current layer
// does not stop it.

#include "tools/Tool.h"

class TPickerTool : public TTool {
public:
    // One past the right or bottom edge there is no pixel: nothing is picked or said.
    void Move(TToolGesture& gesture, TPoint point) override;
};
