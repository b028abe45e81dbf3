#include "tools/ToolEngine.h"

#include "tools/EraserTool.h"
#include "tools/FigureTool.h"
#include "tools/FillTool.h"
#include "tools/PickerTool.h"
#include "tools/SelectionTool.h"
#include "tools/StrokeTool.h"

#include <algorithm>
#include <cstring>
#include <utility>

TToolEngine::TToolEngine()
    : FTools{std::make_unique<TRectSelectTool>(),
             std::make_unique<TFreeSelectTool>(),
             std::make_unique<TStrokeTool>(tkPen),
             std::make_unique<TStrokeTool>(tkBrush),
             std::make_unique<TFillTool>(),
             std::make_unique<TRectangleTool>(),
             std::make_unique<TEllipseTool>(),
             std::make_unique<TLineTool>(),
             std::make_unique<TEraserTool>(tkEraser),
             std::make_unique<TPickerTool>(),
             std::make_unique<TWandTool>()} {}

TToolEngine::~TToolEngine() = default;

TTool& TToolEngine::Tool(std::uint8_t number) {
    return number < FTools.size() ? *FTools[number] : FNoTool;
}

TToolEngine::TPress TToolEngine::Press(TLayerStack& stack, TToolHost& host, std::uint8_t tool,
                                       TPoint point) {
    if (FDrawing)
        return TPress::Busy;
    TImageLayer* const current = stack.GetLayer(stack.ItemIndex());
    if (current == nullptr)
        return TPress::NoLayer;
    TTool& chosen = Tool(tool);
    if (chosen.DrawsOnLayer() && !current->Visible())
        return TPress::HiddenLayer;
    FTool = &chosen;
    FDrawing = true;
    FGesture.FigureBox = {};
    stack.BeginEdit();
    Attach(stack, host);
    host.GestureStarted();
    FGesture.Options = &FOptions;
    FGesture.Color = host.Color();
    FGesture.OtherColor = host.OtherColor();
    FGesture.StartPoint = point;
    FGesture.Mode = host.SelectMode();
    FBefore =
        chosen.DrawsOnLayer() && host.Clip() != nullptr ? current->Surface().Share() : nullptr;
    stack.WorkLayer().SetVisible(true);
    chosen.Press(FGesture, point, *current);
    Move(stack, host, point);
    return TPress::Started;
}

void TToolEngine::Move(TLayerStack& stack, TToolHost& host, TPoint point) {
    if (!FDrawing)
        return;
    Attach(stack, host);
    FTool->Move(FGesture, Clamped(point));
}

TToolEngine::TGestureEnd TToolEngine::Release(TLayerStack& stack, TToolHost& host, TPoint point) {
    if (!FDrawing)
        return {};
    Attach(stack, host);
    point = Clamped(point);
    // Looked up again: the press made sure of a current layer, but a layer file loaded
    // meanwhile may have replaced the layers.
    TImageLayer* const current = stack.GetLayer(stack.ItemIndex());
    TImageLayer& work = stack.WorkLayer();
    try {
        // A lift repaints once by itself, before the rubber band goes.
        if (current != nullptr)
            FTool->Release(FGesture, point, *current);
        else
            FTool->Cancel(FGesture);
        // The commit and the hiding and clearing of the work layer show as one repaint.
        stack.SetAutoRepaint(false);
        const TRect& shown = FGesture.ClientRect;
        if (current != nullptr && !FTool->LiftsSelection()) {
            stack.SaveForUndo(*current, IntersectRect(stack.WorkDrawn(), shown));
            if (FTool->WorksOnCopy())
                work.CopyTo(*current, shown);
            else
                work.DrawTo(current->GetCanvas(), shown, shown);
            if (FBefore && host.Clip() != nullptr)
                KeepOutside(*current, *host.Clip());
        }
        FBefore.reset();
        work.SetVisible(false);
        work.Clear();
        FDrawing = false;
        stack.SetAutoRepaint(true);
    } catch (...) {
        // A gesture refused at its end (out of memory) ends all the same: what its edit
        // kept becomes its step, and undo and the next gesture go on working. The refusal
        // on its way out is the one to tell.
        FDrawing = false;
        FBefore.reset();
        try {
            work.SetVisible(false);
            work.Clear();
            stack.SetAutoRepaint(true);
        } catch (...) {
        }
        try {
            stack.EndEdit();
        } catch (...) {
        }
        throw;
    }
    return {stack.EndEdit(), FTool->LiftsSelection()};
}

// Only tiles written since the press can differ (the snapshot shares every other one), and only
// their pixels that differ are written; the layer is told of the area that changed.
void TToolEngine::KeepOutside(TImageLayer& layer, const TSelectionMask& mask) {
    TTileSurface& surface = layer.Surface();
    const TTileSurface& before = *FBefore;
    const int width = std::min(surface.Width(), before.Width());
    const int height = std::min(surface.Height(), before.Height());
    constexpr int Side = TTileSurface::TileSide;
    const TTileSurface::TKeep keep(surface);
    TRect changed;
    for (int top = 0; top < height; top += Side)
        for (int left = 0; left < width; left += Side) {
            if (surface.SharesTile(before, left / Side, top / Side))
                continue;
            const int right = std::min(width, left + Side);
            const int bottom = std::min(height, top + Side);
            for (int y = top; y < bottom; ++y) {
                auto was = before.Cursor(y);
                auto now = std::as_const(surface).Cursor(y);
                int first = -1;
                int last = -1;
                for (int x = left; x < right; ++x) {
                    if (!mask.Contains(x, y) && was.Load(x) != now.Load(x)) {
                        if (first < 0)
                            first = x;
                        last = x;
                    }
                }
                if (first < 0)
                    continue;
                auto row = surface.Cursor(y);
                for (int x = first; x <= last; ++x)
                    if (!mask.Contains(x, y))
                        row.Store(x, was.Load(x));
                changed = UnionRect(changed, {first, y, last + 1, y + 1});
            }
        }
    if (!changed.IsEmpty())
        surface.Changed(changed);
}

void TToolEngine::Reset() {
    FBefore.reset();
    FTool = nullptr;
    FDrawing = false;
    FGesture = {};
    FOptions = {};
    for (const std::unique_ptr<TTool>& tool : FTools)
        tool->Reset();
}

void TToolEngine::Attach(TLayerStack& stack, TToolHost& host) {
    FGesture.Stack = &stack;
    FGesture.Host = &host;
    FGesture.ClientRect = stack.PictureRect();
    FGesture.Shift = host.Shift();
}

// Inclusive upper bounds: the point may lie one past the last column or row.
TPoint TToolEngine::Clamped(TPoint point) const {
    const TRect& shown = FGesture.ClientRect;
    return {std::clamp(point.X, shown.Left, shown.Right),
            std::clamp(point.Y, shown.Top, shown.Bottom)};
}
