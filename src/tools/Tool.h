#pragma once
// TTool: one tool as a gesture on the layer document: the press, each move, and the release
// or, when the release finds no current layer, the cancel. A tool draws on the document's
// work layer, which the document shows directly above the current layer; the engine
// (TToolEngine) keeps the gesture's state and commits the work layer at the release.
//
// The base class is also the tool of a number no button has: it draws nothing and its
// release commits the empty work layer.

#include "document/LayerStack.h"
#include "tools/ToolHost.h"
#include "tools/ToolOptions.h"

#include <utility>
#include <vector>

// The state of one gesture, kept by the engine from the press to the release. Stack and Host
// are what the engine was handed for the call under way.
struct TToolGesture {
    TLayerStack* Stack = nullptr;
    TToolHost* Host = nullptr;
    // The whole picture, which alone takes part in a gesture, and Host->Shift(), at the call
    // under way.
    TRect ClientRect;
    bool Shift = false;
    // The widths and the figure style, and the host's two colours as the press found them.
    const TToolOptions* Options = nullptr;
    TColor Color = clBlack;
    TColor OtherColor = clWhite;
    // The press point; the stroke tools move it along to the last point drawn to.
    TPoint StartPoint;
    // How the gesture's selection meets the selection there is (the host's, at the press).
    TSelectMode Mode = TSelectMode::Replace;
    // The free-form outline in canvas coordinates; kept until the next free-form press.
    std::vector<TPoint> LassoPoints;
    // Where the rubber-band figure lies on the work layer.
    TRect FigureBox;
};

class TTool {
public:
    TTool() = default;
    TTool(const TTool&) = delete;
    TTool& operator=(const TTool&) = delete;
    virtual ~TTool() = default;

    // The release lifts the selected area instead of committing the work layer, which then
    // holds only the rubber band.
    virtual bool LiftsSelection() const { return false; }
    // The tool changes the current layer's pixels. What it would do to a hidden layer could
    // not be seen, so there the engine refuses it.
    virtual bool DrawsOnLayer() const { return false; }
    // The work layer holds a copy of the layer's part the canvas shows, which the commit puts
    // back whole instead of laying the work over the layer.
    virtual bool WorksOnCopy() const { return false; }

    // After the engine's common steps, with the work layer shown: the tool's own preparation,
    // then the work layer's pen and brush. The base sets both solid in the drawing colour.
    virtual void Press(TToolGesture& gesture, TPoint point, TImageLayer& current);
    // Point is clamped to the picture; the press is handled as the first move.
    virtual void Move(TToolGesture& gesture, TPoint point);
    // The release with a current layer, before the engine's commit.
    virtual void Release(TToolGesture& gesture, TPoint point, TImageLayer& current);
    // The release found no current layer: nothing is committed or lifted.
    virtual void Cancel(TToolGesture& gesture);
    // Forgets what the tool kept from earlier gestures.
    virtual void Reset() {}

protected:
    // The brush colour goes before its style: a bsClear style also makes the colour white,
    // and a colour set under bsClear would make the brush solid again. Notifies nothing.
    static void SetPenAndBrush(TTileCanvas& canvas, TColor penColor, TPenStyle penStyle,
                               TColor brushColor, TBrushStyle brushStyle);

    // Rubber-band figures are cleared and redrawn on every move; holding the repaints back
    // shows each move once, and never the cleared work layer. Only the previous figure's box
    // is cleared, which leaves the same pixels as clearing the whole layer, and the repaint
    // covers just the old and the new figure.
    template <typename Draw> static void RedrawFigure(TToolGesture& gesture, Draw&& draw) {
        TLayerStack& stack = *gesture.Stack;
        TImageLayer& work = stack.WorkLayer();
        stack.SetAutoRepaint(false);
        work.ClearRect(gesture.FigureBox);
        std::forward<Draw>(draw)(work.GetCanvas());
        gesture.FigureBox = work.Surface().LastChange();
        stack.SetAutoRepaint(true);
    }
};
