// A layer's opacity and blend mode: the composite, a merge down and a flatten blend by them,
// partial alpha shows through, a duplicate keeps them, and setting them is one undo step.

#include "document/LayerStack.h"
#include "document/StackCompositor.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

void Fill(TImageLayer& layer, TColor colour) {
    layer.GetCanvas().Brush.SetColor(colour);
    layer.GetCanvas().FillRect(layer.BoundsRect());
}

// A stack of two 6 x 4 layers: the lower of colour below, the upper of colour above.
struct TTwoLayers {
    TLayerStack Stack;
    TTwoLayers(TColor below, TColor above) {
        Stack.Frame().NewPicture(6, 4);
        Stack.AddLayer();
        Fill(*Stack.GetLayer(0), below);
        Fill(*Stack.GetLayer(1), above);
        Stack.SetItemIndex(1);
        Stack.History().Clear();
    }
    TImageLayer& Upper() { return *Stack.GetLayer(1); }
    TColor Shown() { return FlatPicture(Stack)->GetPixel(2, 1); }
};

struct TLookCase {
    const char* Name;
    TColor Below;
    TColor Above;
    int Opacity;
    TBlendMode Mode;
    TColor Expected;
};

bool Near(TColor a, TColor b) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -1 || d > 1)
            return false;
    }
    return true;
}

class LayerLookTest : public ::testing::TestWithParam<TLookCase> {};

// The composite shows the blend; merging down and flattening make the lower layer exactly
// what showed, and undo brings both layers back as they were.
TEST_P(LayerLookTest, CompositeMergeAndFlattenBlendAlike) {
    const TLookCase c = GetParam();
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merge down" : "flatten");
        TTwoLayers two(c.Below, c.Above);
        ASSERT_TRUE(two.Stack.SetLayerProperties(1, "", c.Opacity, c.Mode));
        const TColor shown = two.Shown();
        EXPECT_TRUE(Near(shown, c.Expected)) << std::hex << shown << " " << c.Expected;
        ASSERT_TRUE(merge ? two.Stack.MergeDown() : two.Stack.FlattenVisible());
        ASSERT_EQ(two.Stack.Count(), 1);
        EXPECT_EQ(two.Stack.GetLayer(0)->Pixel(2, 1), shown);
        EXPECT_EQ(two.Shown(), shown);
        ASSERT_TRUE(two.Stack.Undo());
        ASSERT_EQ(two.Stack.Count(), 2);
        EXPECT_EQ(two.Stack.GetLayer(0)->Pixel(2, 1), c.Below);
        EXPECT_EQ(two.Upper().Opacity(), c.Opacity);
        EXPECT_EQ(two.Shown(), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LayerLookTest,
    ::testing::Values(TLookCase{"half red over white", clWhite, RGB(255, 0, 0), 128,
                                TBlendMode::Normal, RGB(255, 127, 127)},
                      TLookCase{"hidden by opacity 0", RGB(200, 100, 50), RGB(255, 0, 0), 0,
                                TBlendMode::Normal, RGB(200, 100, 50)},
                      TLookCase{"multiply", RGB(200, 100, 50), RGB(128, 128, 128), 255,
                                TBlendMode::Multiply, RGB(100, 50, 25)},
                      TLookCase{"screen", RGB(200, 100, 50), RGB(128, 128, 128), 255,
                                TBlendMode::Screen, RGB(228, 178, 153)},
                      TLookCase{"difference at half", RGB(200, 100, 50), RGB(50, 50, 50), 128,
                                TBlendMode::Difference, RGB(175, 75, 25)}),
    [](const ::testing::TestParamInfo<TLookCase>& param) {
        std::string name = param.param.Name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// Changing opacity and mode together, with the name, is one step; undo and redo turn all
// three back and forth; a duplicate keeps them.
TEST(LayerLook, PropertiesAreOneStepAndADuplicateKeepsThem) {
    TTwoLayers two(clWhite, RGB(255, 0, 0));
    int repaints = 0;
    two.Stack.Composite().OnShow = [&repaints](const TRect&) { ++repaints; };
    ASSERT_TRUE(two.Stack.SetLayerProperties(1, "red", 100, TBlendMode::Multiply));
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(two.Stack.SetLayerProperties(1, "red", 100, TBlendMode::Multiply));
    ASSERT_TRUE(two.Stack.Undo());
    EXPECT_EQ(two.Upper().Name(), "");
    EXPECT_EQ(two.Upper().Opacity(), 255);
    EXPECT_EQ(two.Upper().Mode(), TBlendMode::Normal);
    EXPECT_EQ(two.Shown(), RGB(255, 0, 0));
    EXPECT_FALSE(two.Stack.CanUndo());
    ASSERT_TRUE(two.Stack.Redo());
    EXPECT_EQ(two.Upper().Name(), "red");
    EXPECT_EQ(two.Upper().Opacity(), 100);
    two.Stack.SetItemIndex(1);
    ASSERT_TRUE(two.Stack.DuplicateLayer());
    EXPECT_EQ(two.Stack.GetLayer(2)->Opacity(), 100);
    EXPECT_EQ(two.Stack.GetLayer(2)->Mode(), TBlendMode::Multiply);
}

// A pixel of partial alpha shows what lies under it, blended by its alpha.
TEST(LayerLook, PartialAlphaShowsThrough) {
    TTwoLayers two(RGB(0, 0, 200), clKeyColor);
    // Red at alpha 0x80, premultiplied: blue, green, red, alpha.
    const std::uint8_t soft[4] = {0, 0, 0x80, 0x80};
    std::memcpy(two.Upper().Surface().Write(2, 1).Data, soft, 4);
    two.Upper().Surface().Changed({2, 1, 3, 2});
    EXPECT_TRUE(Near(two.Shown(), RGB(128, 0, 100)));
}

} // namespace
