#pragma once
// The eraser works by subtraction: its press moves the canvas's part of the current layer onto
// the work layer, leaving the layer empty; its strokes paint clKeyColor into that copy, and
// the commit puts the copy back, everything but the erased pixels.

#include "tools/StrokeTool.h"

class TEraserTool : public TStrokeTool {
public:
    using TStrokeTool::TStrokeTool;

    bool WorksOnCopy() const override { return true; }

    void Press(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
};
