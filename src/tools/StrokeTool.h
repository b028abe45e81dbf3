#pragma once
// The pen and the brush: a line of the tool's width in the drawing colour from the last point
// to each new one. A 1-pixel line leaves its end point for the next segment; a wider pen
// strokes a band with round ends, so the segments of a stroke join round. The press paints
// its own point, a round dot of the width (one pixel at width 1), so a click is a dot; a drag
// paints the same pixels as without it, as its first segment starts there.
//
// A press with Shift, after an earlier stroke of the same tool, starts at the point that
// stroke ended on: a straight line from there to the press, which leaves out its end point
// as any line does.
//
// With "부드럽게" (TToolOptions::Smooth) the pen and the brush draw the same band as
// coverage, its edges antialiased and the brush's by its hardness; the eraser stays hard.

#include "tools/Tool.h"

#include <optional>

class TStrokeTool : public TTool {
public:
    // The tool's width is the options' width of the tool of that number.
    explicit TStrokeTool(std::uint8_t tool) : FTool(tool) {}

    bool DrawsOnLayer() const override { return true; }
    // The width is set by the press, as the work layer's pen outlives the gesture; the release
    // and the cancel set it back to 1.
    void Press(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    void Move(TToolGesture& gesture, TPoint point) override;
    void Release(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    void Cancel(TToolGesture& gesture) override;
    void Reset() override { FLastPoint.reset(); }

protected:
    // Sets the pen's width and, with Shift after an earlier stroke, the start point; without
    // it the press's move paints the press point.
    void Prepare(TToolGesture& gesture);

private:
    std::uint8_t FTool;
    // The next move is the press's own, which paints the press point.
    bool FPressMove = false;
    // Where the last committed stroke ended.
    std::optional<TPoint> FLastPoint;
};
