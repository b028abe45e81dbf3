#pragma once
// Smooth-edged drawing on tiled surfaces: shapes as coverage (Coverage.h) go into a stroke
// layer, a surface of the picture's size used as the work layer, and the stroke layer is then
// put onto a layer. Pixels are premultiplied (Tile.h) and may have any alpha.
//
// A stroke is many overlapping shapes; the stroke layer keeps, at each pixel, the largest
// coverage any of them gave, so a stroke is no darker where its pieces overlap.
//
// Every function here writes only the tiles whose pixels it changes, and makes each of them
// the surface's own before it changes any pixel: out of memory (EOutOfMemory) part way leaves
// the surface's pixels as they were. None notifies; each returns the rectangle it changed,
// for the caller's notification.

#include "platform/Coverage.h"
#include "platform/Types.h"

class TTileSurface;

// Writes color (its alpha 255) premultiplied by the coverage into stroke wherever that gives
// a larger alpha than the pixel has. The pixels it already holds are taken as of this color.
TRect DrawCoverage(TTileSurface& stroke, const TCoverage& coverage, TColor color);

enum class TStrokeMode {
    // The stroke over the layer's pixels: premultiplied source over.
    Paint,
    // The layer's pixels scaled by 1 - the stroke's alpha (destination out): only the
    // stroke's alpha counts, and erased pixels lower their alpha down to transparency.
    Erase,
};

// Puts the pixels of stroke inside area onto layer, another surface of the same origin;
// parts outside either are left out.
TRect ApplyStroke(TTileSurface& layer, const TTileSurface& stroke, const TRect& area,
                  TStrokeMode mode);
