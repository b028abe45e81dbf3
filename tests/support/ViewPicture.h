#pragma once
// What a layer view shows one to one: the screen within the view's rectangle (the scroll
// bars left out) and the part of the composite that belongs there, for comparing the two.

#include "Pictures.h"
#include "WidgetDriver.h"
#include "views/ImageLayerList.h"

#include <memory>

inline std::unique_ptr<TBitmap> ViewedScreen(TImageLayerList* view) {
    const auto screen = ScreenPicture(view);
    const QRect shown = view->ViewRect();
    return MakePicture(
        shown.width(), shown.height(), [&](int x, int y) { return screen->GetPixel(x, y); },
        pf32bit);
}

// The composite's part in the view, or the same part of picture, a bitmap of the composite's
// size; pixels past it are not part of the picture and read clInvalid.
inline std::unique_ptr<TBitmap> ViewedPart(TImageLayerList* view, const TBitmap& picture) {
    const QRect shown = view->ViewRect();
    const QPoint origin = view->PictureOrigin();
    return MakePicture(
        shown.width(), shown.height(),
        [&](int x, int y) {
            const int px = x - origin.x();
            const int py = y - origin.y();
            const bool inside = px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height();
            return inside ? picture.GetPixel(px, py) : clInvalid;
        },
        pf32bit);
}
