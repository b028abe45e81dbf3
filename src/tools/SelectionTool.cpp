#include "tools/SelectionTool.h"

#include "document/MagicWand.h"
#include "document/StackCompositor.h"

#include <algorithm>

void TSelectionTool::Press(TToolGesture& gesture, TPoint, TImageLayer&) {
    SetPenAndBrush(gesture.Stack->WorkLayer().GetCanvas(), clWhite, psDot, clBlack, bsClear);
}

void TRectSelectTool::Move(TToolGesture& gesture, TPoint point) {
    const TPoint start = gesture.StartPoint;
    RedrawFigure(gesture, [&](TTileCanvas& c) { c.Rectangle(start.X, start.Y, point.X, point.Y); });
}

void TRectSelectTool::Release(TToolGesture& gesture, TPoint point, TImageLayer& current) {
    const TPoint start = gesture.StartPoint;
    const TRect r{std::min(start.X, point.X), std::min(start.Y, point.Y),
                  std::max(start.X, point.X), std::max(start.Y, point.Y)};
    if (r.IsEmpty())
        return;
    if (gesture.Mode != TSelectMode::Replace) {
        const TRect picture = gesture.ClientRect;
        gesture.Host->Select(TSelectionMask::FromRect(picture.Right, picture.Bottom, r),
                             gesture.Mode);
        return;
    }
    const bool cut = gesture.Host->Cut();
    if (cut)
        gesture.Stack->SaveForUndo(current, r);
    gesture.Host->LiftRect(current, r, cut);
}

void TFreeSelectTool::Press(TToolGesture& gesture, TPoint point, TImageLayer& current) {
    gesture.LassoPoints.assign(1, point);
    gesture.Stack->WorkLayer().GetCanvas().MoveTo(point.X, point.Y);
    TSelectionTool::Press(gesture, point, current);
}

// The open outline only ever grows by its newest segment, and the work layer holds nothing
// else, so drawing that segment (the dots continuing from the last one) leaves exactly the
// pixels a redraw of the whole outline would, at a cost that does not grow with the outline.
void TFreeSelectTool::Move(TToolGesture& gesture, TPoint point) {
    gesture.LassoPoints.push_back(point);
    gesture.Stack->WorkLayer().GetCanvas().LineTo(point.X, point.Y);
}

// The box of an outline is at least one pixel wide and high, so the release always lifts.
void TFreeSelectTool::Release(TToolGesture& gesture, TPoint, TImageLayer& current) {
    std::vector<TPoint>& points = gesture.LassoPoints;
    if (points.empty())
        return;
    points.push_back(points.front());
    const auto [minX, maxX] = std::ranges::minmax(points, {}, &TPoint::X);
    const auto [minY, maxY] = std::ranges::minmax(points, {}, &TPoint::Y);
    const TRect box{minX.X, minY.Y, maxX.X + 1, maxY.Y + 1};
    if (gesture.Mode != TSelectMode::Replace) {
        const TRect picture = gesture.ClientRect;
        gesture.Host->Select(TSelectionMask::FromPolygon(picture.Right, picture.Bottom, points),
                             gesture.Mode);
        return;
    }
    const bool cut = gesture.Host->Cut();
    if (cut)
        gesture.Stack->SaveForUndo(current, box);
    gesture.Host->LiftPolygon(current, points, box, cut);
}

void TWandTool::Release(TToolGesture& gesture, TPoint, TImageLayer& current) {
    const TToolOptions& options = *gesture.Options;
    const TWandOptions wand{options.WandTolerance, options.WandGlobal};
    const TLayerStack& stack = *gesture.Stack;
    if (!options.WandVisible) {
        gesture.Host->Select(WandSelect(*current.ToBitmap(), gesture.StartPoint, wand),
                             gesture.Mode);
        return;
    }
    const TRect picture = stack.PictureRect();
    const std::unique_ptr<TBitmap> flat =
        FlatLayers(VisibleLayers(stack.Layers()), picture.Right, picture.Bottom, clKeyColor);
    gesture.Host->Select(WandSelect(*flat, gesture.StartPoint, wand), gesture.Mode);
}
