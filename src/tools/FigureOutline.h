#pragma once
// Outlined figures of any outline width, drawn straight into a bitmap.
//
// The figure covers the box's columns Left..Right-1 and rows Top..Bottom-1: the whole box
// for a rectangle, the ellipse inscribed in it (raster::EllipseRow) for an ellipse, the same
// pixels the canvas's filled Rectangle and Ellipse cover. Its outline is every pixel of the
// figure that lies within width pixels (Euclidean distance, inclusive) of a pixel outside
// it, so it is width pixels thick all round: square corners on a rectangle, and at width 1
// exactly the canvas's one-pixel outline. The rest of the figure is its inside.

#include "platform/Types.h"

#include <optional>

class TTileSurface;

enum class TFigureShape { Rectangle, Ellipse };

// Paints the outline of the figure in outline and, when fill is given, its inside in fill;
// pixels outside the bitmap are left out. Notifies the bitmap once with the area painted,
// which is returned.
TRect DrawOutlinedFigure(TTileSurface& bitmap, TFigureShape shape, const TRect& box, int width,
                         TColor outline, std::optional<TColor> fill);
