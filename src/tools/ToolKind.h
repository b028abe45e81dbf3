#pragma once
// The tool numbers: the Tag of the tool button pressed last.

#include <cstdint>

enum TToolKind : std::uint8_t {
    tkRectSelect = 0,
    tkFreeSelect = 1,
    tkPen = 2,
    tkBrush = 3,
    tkFill = 4,
    tkRectangle = 5,
    tkEllipse = 6,
    tkLine = 7,
    tkEraser = 8,
    tkPicker = 9,
    tkWand = 10,
    tkText = 11,
};
