#pragma once
// The window's side of a gesture as the tool benchmarks need it: nothing is lifted or picked,
// and the tools draw in black.

#include "tools/ToolHost.h"

#include <vector>

class TStrokeHost final : public TToolHost {
public:
    TColor Color() const override { return clBlack; }
    bool Cut() const override { return false; }
    void GestureStarted() override {}
    void LiftRect(TImageLayer&, const TRect&, bool) override {}
    void LiftPolygon(TImageLayer&, const std::vector<TPoint>&, const TRect&, bool) override {}
    void PickColor(TColor) override {}
};
