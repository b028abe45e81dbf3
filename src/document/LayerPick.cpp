/*
 * Searches the stack from the highest index down, so the first visible layer with a pixel other
 * than clKeyColor decides the colour.
 */
#include "document/LayerPick.h"

#include "document/LayerStack.h"

std::optional<TColor> TopmostLayerColor(const TLayerStack& stack, TPoint point) {
    for (int index = stack.Count() - 1; index >= 0; --index) {
        const TImageLayer* layer = stack.GetLayer(index);
        if (layer == nullptr || !layer->Visible())
            continue;
        const TBitmap& pixels = layer->Bitmap();
        // The layers share the picture's size, so a point outside this one is outside those below
        // too, and the search ends here.
        if (point.X < 0 || point.Y < 0 || point.X >= pixels.Width() || point.Y >= pixels.Height())
            return std::nullopt;
        if (const TColor color = pixels.GetPixel(point.X, point.Y); color != clKeyColor)
            return color;
    }
    return std::nullopt;
}
