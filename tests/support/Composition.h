#pragma once
// The picture a layer stack must show, composed from scratch into a bitmap of its own: the
// checkerboard, then the stack's layers in their drawing order. Only the tests that link the
// document include it; the support library itself does not depend on the document.

#include "Pictures.h"
#include "document/LayerStack.h"

#include <memory>

inline std::unique_ptr<TBitmap> ComposedFromScratch(const TLayerStack& stack) {
    auto picture = MakePicture(stack.PictureWidth(), stack.PictureHeight(), Checker, pf32bit);
    stack.DrawLayers(picture->Canvas(), stack.PictureRect(), stack.PictureRect());
    return picture;
}
