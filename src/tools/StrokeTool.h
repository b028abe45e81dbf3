#pragma once
// The pen and the brush: a line of the tool's width in the drawing colour from the last point
// to each new one. A 1-pixel line leaves its end point for the next segment; a wider pen
// strokes a band with round ends, so a click leaves a round dot and the segments of a stroke
// join round.
//
// A press with Shift, after an earlier stroke of the same tool, starts at the point that
// stroke ended on: a straight line from there to the press.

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
    // Sets the pen's width and, with Shift after an earlier stroke, the start point.
    void Prepare(TToolGesture& gesture) const;

private:
    std::uint8_t FTool;
    // Where the last committed stroke ended.
    std::optional<TPoint> FLastPoint;
};
