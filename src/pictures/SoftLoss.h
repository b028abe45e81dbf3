#pragma once
// What a save would lose of the soft content a picture may hold: pixels of partial alpha,
// layers' opacity below 100 % and blend modes other than normal.

class TLayerStack;
class TImageLayer;

struct TSoftLoss {
    bool PartialAlpha = false;
    bool Opacity = false;
    bool Modes = false;
    bool Any() const { return PartialAlpha || Opacity || Modes; }
};

// Into the layer file, which keeps 24-bit pixels and neither opacity nor mode: what any
// layer holds of them, hidden layers included, as the file keeps those too.
TSoftLoss LayerFileSoftLoss(const TLayerStack& stack);

// Whether some pixel of layer holds partial alpha.
bool HoldsPartialAlpha(const TImageLayer& layer);

// Whether the visible layers of stack composed hold a pixel of partial alpha inside the
// picture: one that some layer covers and none covers wholly (alpha 255 at opacity 100 %).
bool FlatPartialAlpha(const TLayerStack& stack);
