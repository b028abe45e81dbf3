#pragma once
// The composition of layers onto a pf32bit bitmap: the canvas's brush, then every layer
// bottom to top with its clKeyColor pixels left out.

#include "document/ImageLayer.h"
#include "platform/Canvas.h"

#include <vector>

// Composes area of canvas's bitmap from canvas's brush and layers (bottom first). Each
// tile of the layers' grid starts at the topmost layer opaque all over it, so nothing below
// that is read, and every layer is read only within its bound; the copies run along whole
// rows of the tiles that need them, so long runs stream through memory.
void ComposeLayers(TCanvas& canvas, const TRect& area,
                   const std::vector<const TImageLayer*>& layers);
