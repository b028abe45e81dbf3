// The fill and the eraser on a layer holding partial alpha, at an opacity: the pixels they do
// not touch keep their alpha exactly, as the layer's own opacity is shown, not baked in.

#include "tools/ToolEngine.h"
#include "tools/ToolKind.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

class TPlainHost final : public TToolHost {
public:
    TColor Color() const override { return RGB(0, 200, 0); }
    bool Cut() const override { return false; }
    void GestureStarted() override {}
    void LiftRect(TImageLayer&, const TRect&, bool) override {}
    void LiftPolygon(TImageLayer&, const std::vector<TPoint>&, const TRect&, bool) override {}
    void PickColor(TColor) override {}
    TSelectMode SelectMode() const override { return TSelectMode::Replace; }
    void Select(TSelectionMask, TSelectMode) override {}
    const TSelectionMask* Clip() const override { return nullptr; }
};

std::array<std::uint8_t, 4> Stored(const TImageLayer& layer, int x, int y) {
    std::array<std::uint8_t, 4> word{};
    std::memcpy(word.data(), layer.Surface().Read(x, y).Data, 4);
    return word;
}

TEST(SoftLayerTools, FillAndEraserKeepTheAlphaTheyDoNotTouch) {
    const std::array<std::uint8_t, 4> soft{0x10, 0x20, 0x40, 0x60};
    for (const std::uint8_t tool : {std::uint8_t(tkFill), std::uint8_t(tkEraser)}) {
        SCOPED_TRACE(int(tool));
        TLayerStack stack;
        stack.Frame().Resize(40, 30);
        TImageLayer& layer = *stack.GetLayer(0);
        for (int x = 0; x < 40; ++x)
            std::memcpy(layer.Surface().Write(x, 2).Data, soft.data(), 4);
        layer.Surface().Changed({0, 2, 40, 3});
        ASSERT_TRUE(stack.SetLayerProperties(0, "", 128, TBlendMode::Normal));
        TPlainHost host;
        TToolEngine engine;
        engine.Press(stack, host, tool, {20, 20});
        engine.Release(stack, host, {20, 20});
        EXPECT_EQ(Stored(layer, 5, 2), soft);
        EXPECT_EQ(Stored(layer, 39, 2), soft);
        EXPECT_EQ(layer.Opacity(), 128);
    }
}

} // namespace
