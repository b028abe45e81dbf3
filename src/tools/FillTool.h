#pragma once
// The fill: the press copies the canvas's part of the current layer onto the work layer, and
// each move fills the area of one colour around its point there. So the area is decided by
// the current layer alone, a transparent area fills like any other, and a drag fills every
// area it passes.

#include "tools/Tool.h"

class TFillTool : public TTool {
public:
    bool DrawsOnLayer() const override { return true; }
    bool WorksOnCopy() const override { return true; }
    void Press(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    // A point one past the last column or row changes nothing.
    void Move(TToolGesture& gesture, TPoint point) override;
};
