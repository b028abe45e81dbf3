#pragma once
// The window's side of a gesture as the tool benchmarks need it: the tools work on the whole
// picture, nothing is lifted or picked, and they draw in black.

#include "document/LayerStack.h"
#include "tools/ToolHost.h"

#include <vector>

class TStrokeHost final : public TToolHost {
public:
    explicit TStrokeHost(const TLayerStack& stack) : FStack(stack) {}
    TRect ClientRect() const override { return FStack.PictureRect(); }
    TColor Color() const override { return clBlack; }
    bool Cut() const override { return false; }
    void GestureStarted() override {}
    void LiftRect(TImageLayer&, const TRect&, bool) override {}
    void LiftPolygon(TImageLayer&, const std::vector<TPoint>&, const TRect&, bool) override {}
    void PickColor(TColor) override {}

private:
    const TLayerStack& FStack;
};
