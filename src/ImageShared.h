#pragma once
// Declarations several units share: the tool numbers, and (from the drawing surface's
// types) the key colour.

#include "platform/Types.h"

#include <cstdint>

// The tool number is the Tag of the tool button pressed last.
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
};
