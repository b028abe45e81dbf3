#pragma once
// The composition of layers onto a pf32bit bitmap: the canvas's brush, then every layer
// bottom to top with its clKeyColor pixels left out; partial alpha, an opacity below 255 and
// a blend mode other than normal are blended (BlendRows.h).

#include "document/ImageLayer.h"
#include "platform/Canvas.h"

#include <cstddef>
#include <vector>

// Composes area of canvas's bitmap from canvas's brush and layers (bottom first). Each
// tile of the layers' grid starts at the topmost layer opaque all over it, so nothing below
// that is read, and every layer is read only within its bound; the copies run along whole
// rows of the tiles that need them, so long runs stream through memory. A large area is
// composed by every thread of the shared worker pool, each taking whole rows of tiles; the
// pixels and the canvas's change notifications are the same as on one thread.
void ComposeLayers(TCanvas& canvas, const TRect& area,
                   const std::vector<const TImageLayer*>& layers);

// Composes area of layer alone onto target's opaque pixels, as ComposeLayers does each layer.
void ComposeLayer(TBitmap& target, const TRect& area, const TImageLayer& layer);
// Areas of at least pixels pixels are composed on several threads, smaller ones on the
// calling thread; tests set it to force either way. Returns the figure it replaces.
std::size_t SetParallelComposePixels(std::size_t pixels);
