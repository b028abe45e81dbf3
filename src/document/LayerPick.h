#pragma once
// The colour a painter means at a point of the picture: the pixel of the topmost visible
// layer that covers it, whatever the checkerboard or the work layer show there.

#include "platform/Types.h"

#include <optional>

class TLayerStack;

// The colour of the topmost visible layer whose pixel at point is not clKeyColor; none when
// every visible layer is transparent there or the point lies outside the picture.
std::optional<TColor> TopmostLayerColor(const TLayerStack& stack, TPoint point);
