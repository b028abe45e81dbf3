#pragma once
// The pen and the brush: a line of the tool's width in the drawing colour from the last point
// to each new one. A 1-pixel line leaves its end point for the next segment; a wider pen
// strokes a band with round ends, so a click leaves a round dot.

#include "tools/Tool.h"

class TStrokeTool : public TTool {
public:
    explicit TStrokeTool(int width) : FWidth(width) {}

    bool DrawsOnLayer() const override { return true; }
    // The width is set by the press, as the work layer's pen outlives the gesture; the release
    // and the cancel set it back to 1.
    void Press(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    void Move(TToolGesture& gesture, TPoint point) override;
    void Release(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    void Cancel(TToolGesture& gesture) override;

protected:
    void SetWidth(TToolGesture& gesture) const;

private:
    int FWidth;
};
