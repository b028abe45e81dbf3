#pragma once
// The eyedropper: every move hands the host the colour the document shows at the point, over
// the checkerboard where every layer is transparent. It draws nothing, so a hidden layer
// does not stop it.

#include "tools/Tool.h"

class TPickerTool : public TTool {
public:
    // One past the right or bottom edge there is no pixel: nothing is picked.
    void Move(TToolGesture& gesture, TPoint point) override;
};
