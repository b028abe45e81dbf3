#pragma once
// The picture as a view shows it below 100 %: each screen pixel stands for the block of
// picture pixels it covers. It is opaque when any pixel of the block is (the most coverage
// wins, so a line one picture pixel wide never disappears) and then shows the mean colour of
// the block's opaque pixels; where none is, the checkerboard shows at the screen's scale, in
// squares of 4 x 4 screen pixels tiled from the picture's top-left corner.

#include "platform/Bitmap.h"
#include "views/ViewGeometry.h"

#include <QImage>
#include <QRect>

// The screen pixels of shown (view coordinates, within the picture's place in the view) for
// composite, the picture composed over clKeyColor, at the geometry's zoom (below 1).
QImage ReducedPicture(const TBitmap& composite, const TViewGeometry& geometry, const QRect& shown);
