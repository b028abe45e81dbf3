#pragma once
// TToolHost: what the tools need from the window that drives them and cannot find in the
// document: the drawing options it holds, and where a lifted selection and a picked colour
// go. What they draw on, and where, is the document's. The window implements it; tests
// record it.

#include "document/SelectionMask.h"
#include "platform/Types.h"

#include <vector>

class TImageLayer;

class TToolHost {
public:
    virtual ~TToolHost() = default;

    // The drawing colour, never clKeyColor.
    virtual TColor Color() const = 0;
    // The other of the user's two colours, never clKeyColor: the inside of a figure drawn
    // outlined and filled.
    virtual TColor OtherColor() const { return clWhite; }
    // Whether Shift is held at the event under way: figures become squares and circles,
    // lines keep to multiples of 45 degrees, and a stroke's press joins the last stroke.
    virtual bool Shift() const { return false; }
    // Whether a lift cuts the selected pixels out of the layer.
    virtual bool Cut() const = 0;

    // A press has started a gesture: its history step is open, nothing is drawn yet.
    virtual void GestureStarted() = 0;
    // The selected rectangle, or the closed outline (its points in canvas coordinates) with
    // its bounding box, to be lifted off layer into the document's floating piece at the same
    // place in the picture. With cut the pixels
    // have been kept for undo and are to be cut out.
    virtual void LiftRect(TImageLayer& layer, const TRect& rect, bool cut) = 0;
    virtual void LiftPolygon(TImageLayer& layer, const std::vector<TPoint>& points,
                             const TRect& box, bool cut) = 0;
    // How a selection made by the gesture meets the selection there is, by the keys held at
    // its press. Replace lets the rectangle and the free-form tools lift as they always did.
    virtual TSelectMode SelectMode() const { return TSelectMode::Replace; }
    // A selection tool's shape (the picture's size) to meet the document's selection by mode.
    virtual void Select(TSelectionMask /*shape*/, TSelectMode /*mode*/) {}
    // The selected pixels, to which the drawing tools keep; nullptr while nothing is selected.
    virtual const TSelectionMask* Clip() const { return nullptr; }
    // The eyedropper found color in the topmost visible layer that covers the point.
    virtual void PickColor(TColor color) = 0;
    // The eyedropper is over a spot that no visible layer covers; the colour stays.
    virtual void NothingToPick() {}
};
