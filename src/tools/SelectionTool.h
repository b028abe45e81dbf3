#pragma once
// The two selection tools. Their rubber band is a dotted white outline on the work layer
// whose gaps and inside show the picture beneath; the release hands the selected area to
// the host, which lifts it into the floating piece, unless it is empty.

#include "tools/Tool.h"

class TSelectionTool : public TTool {
public:
    bool LiftsSelection() const override { return true; }
    // A white dotted pen and no brush.
    void Press(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
};

// The rectangle spanned by the press and the release, whichever corner the drag starts from;
// the column and row of the larger coordinates lie outside it.
class TRectSelectTool : public TSelectionTool {
public:
    void Move(TToolGesture& gesture, TPoint point) override;
    void Release(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
};

// The outline through the press and every move, closed by the press point at the release;
// the release point is not part of it.
class TFreeSelectTool : public TSelectionTool {
public:
    void Press(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
    void Move(TToolGesture& gesture, TPoint point) override;
    void Release(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
};

// The magic wand: the release selects the pixels that match the colour at the press point
// (MagicWand.h), on the current layer or the visible picture as the options say.
class TWandTool : public TSelectionTool {
public:
    void Release(TToolGesture& gesture, TPoint point, TImageLayer& current) override;
};
