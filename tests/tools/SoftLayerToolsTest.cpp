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

// With "부드럽게" the pen's band leaves partial alpha along its edges and the drawing colour
// inside; the brush at hardness 0 falls off from its middle; without it only the colour and
// transparency.
TEST(SoftLayerTools, SmoothStrokesLeavePartialAlphaAtTheirEdges) {
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        TLayerStack stack;
        stack.Frame().Resize(60, 40);
        TPlainHost host;
        TToolEngine engine;
        engine.Options().Smooth = smooth;
        engine.Options().SetWidth(tkPen, 9);
        engine.Press(stack, host, tkPen, {10, 20});
        engine.Move(stack, host, {50, 23});
        engine.Release(stack, host, {50, 23});
        const TImageLayer& layer = *stack.GetLayer(0);
        int partial = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const std::uint8_t alpha = Stored(layer, x, y)[3];
                partial += alpha != 0 && alpha != 255 ? 1 : 0;
            }
        EXPECT_EQ(partial > 0, smooth);
        EXPECT_EQ(layer.Pixel(30, 21), RGB(0, 200, 0));
        EXPECT_EQ(layer.Pixel(30, 5), clKeyColor);
    }
}

} // namespace
