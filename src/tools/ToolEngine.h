#pragma once
// TToolEngine: turns one left-button drag on the canvas (a gesture) into a tool's effect on
// the layer document. It holds the eleven tools, indexed by their tool number, and the frame of
// every gesture: the drawing flag, the gesture's state, one history step from the press to
// the release, the refusal on a hidden or missing layer, the clamp of the points to the
// picture, and the commit of the work layer to the layer current at the release.
//
// The window hands in the document and itself (TToolHost) with each mouse event. The tools'
// widths and the figure style (TToolOptions) are the engine's, set by the window.

#include "platform/TileSurface.h"
#include "tools/Tool.h"
#include "tools/ToolKind.h"
#include "tools/ToolOptions.h"

#include <array>
#include <cstdint>
#include <memory>

class TToolEngine {
public:
    static constexpr int BrushWidth = TToolOptions::BrushWidth;
    static constexpr int EraserWidth = TToolOptions::EraserWidth;

    TToolEngine();
    ~TToolEngine();
    TToolEngine(const TToolEngine&) = delete;
    TToolEngine& operator=(const TToolEngine&) = delete;

    enum class TPress {
        Started,
        // No current layer: nothing could be read, cleared or committed. Nothing changes.
        NoLayer,
        // A drawing tool on a hidden current layer. Nothing changes; the window says why.
        HiddenLayer,
        // A gesture is under way (another button's press): nothing changes.
        Busy,
    };
    // A press at point with the tool of that number; the host's colours at the press are the
    // gesture's. A gesture that goes ahead opens its history step, calls
    // host.GestureStarted(), shows the work layer, lets the tool prepare it, and handles the
    // press as the first move.
    TPress Press(TLayerStack& stack, TToolHost& host, std::uint8_t tool, TPoint point);
    // A move during a gesture; nothing otherwise. Points past the picture are clamped
    // to 0..width and 0..height: one past the last column or row is still possible.
    void Move(TLayerStack& stack, TToolHost& host, TPoint point);

    struct TGestureEnd {
        bool NewStep = false; // the gesture's history step was recorded
        bool Lifted = false;  // the tool lifts a selection
    };
    // The release of any button ends a gesture: the point is clamped as for a move, the
    // tool lifts or the work layer is committed to the layer current now (nothing happens
    // to the layers when there is none), and the work layer is hidden and cleared, all shown
    // as one repaint after a lift's own. Nothing outside a gesture.
    // While the host has a selection, a drawing tool's gesture changes only selected pixels:
    // the others are put back as they were at the press when the work layer is committed.
    TGestureEnd Release(TLayerStack& stack, TToolHost& host, TPoint point);

    // True from a press that started a gesture until its release. By reference, so that the
    // window can hold it as a member of its own.
    const bool& Drawing() const { return FDrawing; }

    TToolOptions& Options() { return FOptions; }
    const TToolOptions& Options() const { return FOptions; }

    // Back to the state at start, without touching any document: no gesture, no outline, no
    // stroke to join, the default options.
    void Reset();

private:
    // The tool of a tool number; a number above tkWand has the base tool, which draws
    // nothing: the text tool's text is placed by the window.
    TTool& Tool(std::uint8_t number);
    void Attach(TLayerStack& stack, TToolHost& host);
    TPoint Clamped(TPoint point) const;
    // Puts back, from FBefore, the pixels of layer outside mask.
    void KeepOutside(TImageLayer& layer, const TSelectionMask& mask);

    std::array<std::unique_ptr<TTool>, tkWand + 1> FTools;
    TToolOptions FOptions;
    TTool FNoTool;
    TTool* FTool = nullptr;
    bool FDrawing = false;
    TToolGesture FGesture;
    // The current layer as the press found it, while a selection keeps a drawing tool in.
    std::unique_ptr<TTileSurface> FBefore;
};
