#pragma once
// TLayerHost: what the undo steps (LayerSteps.h) need of the document that holds the layers.
//
// A step never sees the document itself: it reads and moves layers, and sets the current
// index, through this interface, which the document implements privately, so that only the
// steps it hands itself to can call it. That keeps the steps from reaching any other state
// of the document, and lets them be driven on a small host of their own.

#include "document/ImageLayer.h"

#include <memory>

class TLayerHost {
public:
    virtual int LayerCount() const = 0;
    // The layer at index, 0..LayerCount-1.
    virtual TImageLayer& LayerAt(int index) const = 0;
    // Takes the layer at index out, or puts one in at index, without recording it. PutLayer
    // first grows the layer to the document's size; when that raises, layer stays with the
    // caller, unchanged.
    virtual std::unique_ptr<TImageLayer> TakeLayer(int index) = 0;
    virtual void PutLayer(int index, std::unique_ptr<TImageLayer>& layer) = 0;
    // The current index, which may name no layer; setting it takes any value (and a host
    // that shows a work layer at the current index marks that place as changed).
    virtual int CurrentIndex() const = 0;
    virtual void SetCurrentIndex(int index) = 0;

protected:
    ~TLayerHost() = default;
};
