#pragma once
// The picture a layer stack must show, composed from scratch into a bitmap of its own, one
// layer at a time: the checkerboard, then the visible layers bottom to top, the visible work
// layer directly above the current one. Only the tests that link the document include it;
// the support library itself does not depend on the document.

#include "Pictures.h"
#include "document/LayerStack.h"

#include <memory>

inline std::unique_ptr<TBitmap> ComposedFromScratch(const TLayerStack& stack) {
    auto picture = MakePicture(stack.PictureWidth(), stack.PictureHeight(), Checker, pf32bit);
    const TRect all = stack.PictureRect();
    for (int index = 0; index < stack.Count(); ++index) {
        const TImageLayer& layer = *stack.GetLayer(index);
        if (layer.Visible())
            layer.DrawTo(picture->Canvas(), all, all);
        if (index == stack.ItemIndex() && stack.WorkLayer().Visible())
            stack.WorkLayer().DrawTo(picture->Canvas(), all, all);
    }
    return picture;
}
