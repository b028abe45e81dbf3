#pragma once
// The canvas's pointer for the round tools: the outline of the pen's dot at its size on the
// screen, so the user sees what a click will cover.

#include <QCursor>

// Below this diameter in screen pixels an outline would hide the point: a crosshair instead.
constexpr double SmallestBrushOutline = 4;

// The pointer for a round tip diameter screen pixels across (the tool's width times the
// canvas's zoom): a circle of that diameter centred on the hot spot, drawn black inside white
// so it shows over any colour; the crosshair below SmallestBrushOutline.
QCursor BrushCursor(double diameter);
