#pragma once
// TToolOptions: what the user sets for the tools beside the colour: the width of each tool
// that draws lines, and how the rectangle and the ellipse are drawn. The defaults are the
// widths the tools have always had, so a user who changes nothing gets the same pixels.

#include "tools/ToolKind.h"

#include <array>
#include <cstdint>

// How the rectangle and the ellipse tools draw their figure.
enum TFigureStyle : std::uint8_t {
    // One area in the drawing colour (the default).
    fgFilled,
    // Only the outline, in the drawing colour at the outline width.
    fgOutlined,
    // The outline in the drawing colour, the inside in the other colour.
    fgOutlinedFilled,
};

class TToolOptions {
public:
    static constexpr int PenWidth = 1;
    static constexpr int BrushWidth = 5;
    static constexpr int EraserWidth = 20;
    static constexpr int LineWidth = 1;
    static constexpr int OutlineWidth = 1;
    // The widths "[" and "]" step through.
    static constexpr std::array<int, 8> Presets{1, 2, 3, 5, 8, 13, 21, 34};

    // Whether the tool of that number has a width: the pen, the brush, the eraser, the line
    // and the two figures (which share the outline width).
    static bool HasWidth(std::uint8_t tool);
    // The largest width of the tool; 0 for a tool without one.
    static int MaxWidth(std::uint8_t tool);

    // The tool's width; 0 for a tool without one.
    int Width(std::uint8_t tool) const;
    // Sets the tool's width, kept within 1..MaxWidth; nothing for a tool without one.
    void SetWidth(std::uint8_t tool, int width);
    // The next preset above (up) or below the tool's width, within the tool's range; the
    // width itself when there is none in that direction.
    int SteppedWidth(std::uint8_t tool, bool up) const;

    TFigureStyle FigureStyle = fgFilled;
    // "부드럽게" for the pen and the brush: edges drawn as coverage, partial alpha where the
    // band covers part of a pixel (off at start: the tools' pixels as they always were), and
    // the brush's hardness (100 % = a hard disc, lower = alpha falling off to the edge).
    bool Smooth = false;
    int BrushHardness = 100;
    // The magic wand's: the largest channel difference that matches (0..255), every matching
    // pixel instead of the joined area, and the visible picture instead of the current layer.
    int WandTolerance = 0;
    bool WandGlobal = false;
    bool WandVisible = false;

private:
    // Index into FWidths of the tool's width, or -1.
    static int Slot(std::uint8_t tool);

    // Pen, brush, eraser, line, figure outline.
    std::array<int, 5> FWidths{PenWidth, BrushWidth, EraserWidth, LineWidth, OutlineWidth};
};
