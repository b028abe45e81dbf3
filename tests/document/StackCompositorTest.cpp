// The compositor on its own, fed layers directly: which layer's pixel each place shows with
// and without a work layer, that only the area asked for is composed, and that the parts
// below and above the work layer are composed anew exactly where they were marked stale.
// Then a stack's one order, as its composite, its flattened picture and the eyedropper take it.

#include "document/StackCompositor.h"
#include "document/LayerStack.h"

#include "Pictures.h"
#include "PixelAssert.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr TColor Marker = RGB(1, 2, 3);
constexpr TColor A = RGB(200, 0, 0);
constexpr TColor C = RGB(0, 200, 0);
constexpr TColor W = RGB(0, 0, 200);
constexpr TColor B = RGB(200, 200, 0);
const TLegend Legend = {{'.', clKeyColor}, {'a', A}, {'c', C}, {'w', W}, {'b', B}};

std::unique_ptr<TImageLayer> LayerOf(std::string_view row) {
    return std::make_unique<TImageLayer>(PictureFromText({row, row}, Legend));
}

// One case a column: the bottom layer a, the current layer c, the work layer w above it and
// the top layer b, '.' where a layer is transparent.
struct TColumns {
    std::unique_ptr<TImageLayer> Bottom = LayerOf("..aaaa.a.a.");
    std::unique_ptr<TImageLayer> Current = LayerOf("...ccc..c..");
    std::unique_ptr<TImageLayer> Work = LayerOf("....ww...ww");
    std::unique_ptr<TImageLayer> Top = LayerOf(".....b.bb..");
};

// What each column must show, '.' for the checkerboard.
TPixelRule Shows(const std::string& row) {
    return [row](int x, int y) {
        const char c = row[std::size_t(x)];
        return c == '.' ? Checker(x, y) : Legend.at(c);
    };
}

std::unique_ptr<TBitmap> Target(int width = 11) {
    return MakePicture(width, 2, Solid(Marker), pf32bit);
}

TEST(StackCompositor, EachPlaceShowsItsTopmostOpaqueLayer) {
    TColumns layers;
    struct TCase {
        const char* Name;
        TComposeLayers Fed;
        std::string Expected;
    };
    const TCase cases[] = {
        {"no layers", {}, "..........."},
        {"bottom alone", {{layers.Bottom.get()}, nullptr, {}}, "..aaaa.a.a."},
        {"three layers",
         {{layers.Bottom.get(), layers.Current.get(), layers.Top.get()}, nullptr, {}},
         "..accb.bba."},
        {"the work layer between",
         {{layers.Bottom.get(), layers.Current.get()}, layers.Work.get(), {layers.Top.get()}},
         "..acwb.bbww"},
        {"the work layer on top",
         {{layers.Bottom.get(), layers.Current.get(), layers.Top.get()}, layers.Work.get(), {}},
         "..acww.bbww"},
        {"the work layer alone", {{}, layers.Work.get(), {}}, "....ww...ww"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A compositor a case, so no part kept from one case shows in the next.
        TStackCompositor compositor;
        const auto picture = Target();
        compositor.Compose(*picture, picture->BoundsRect(), test.Fed);
        EXPECT_TRUE(PixelsAre(*picture, Shows(test.Expected)));
    }
}

TEST(StackCompositor, ComposesOnlyTheAreaAskedFor) {
    TColumns layers;
    for (const TImageLayer* work : {static_cast<TImageLayer*>(nullptr), layers.Work.get()}) {
        SCOPED_TRACE(work ? "with the work layer" : "without");
        TStackCompositor compositor;
        const auto picture = Target();
        const TRect area{3, 1, 7, 2};
        // Without a work layer every layer is below.
        const TComposeLayers fed =
            work ? TComposeLayers{{layers.Bottom.get()}, work, {layers.Top.get()}}
                 : TComposeLayers{{layers.Bottom.get(), layers.Top.get()}, nullptr, {}};
        compositor.Compose(*picture, area, fed);
        const std::string shown = work ? "..aawb.bbww" : "..aaab.bba.";
        EXPECT_TRUE(PixelsAre(*picture, [&](int x, int y) {
            const bool inside =
                x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
            return inside ? Shows(shown)(x, y) : Marker;
        }));
    }
}

// The parts below and above the work layer are kept between compositions: a change of a
// layer shows only once its area is marked stale, or everything is.
TEST(StackCompositor, KeptPartsAreComposedAnewWhereMarkedStale) {
    TColumns layers;
    TStackCompositor compositor;
    const auto picture = Target();
    const auto compose = [&] {
        compositor.Compose(*picture, picture->BoundsRect(),
                           {{layers.Bottom.get()}, layers.Work.get(), {layers.Top.get()}});
    };
    compose();
    ASSERT_TRUE(PixelsAre(*picture, Shows("..aawb.bbww")));
    // Column 2 of the bottom layer and column 6 of the top layer change.
    FillArea(layers.Bottom->GetCanvas(), {2, 0, 3, 2}, C);
    FillArea(layers.Top->GetCanvas(), {6, 0, 7, 2}, B);
    compose();
    EXPECT_TRUE(PixelsAre(*picture, Shows("..aawb.bbww")));
    compositor.MarkStale({2, 0, 3, 2});
    compose();
    EXPECT_TRUE(PixelsAre(*picture, Shows("..cawb.bbww")));
    compositor.Invalidate();
    compose();
    EXPECT_TRUE(PixelsAre(*picture, Shows("..cawbbbbww")));
    // A picture of another size needs parts of its size, whatever was marked.
    const auto narrower = Target(9);
    compositor.Compose(*narrower, narrower->BoundsRect(),
                       {{layers.Bottom.get()}, layers.Work.get(), {layers.Top.get()}});
    EXPECT_TRUE(PixelsAre(*narrower, Shows("..cawbbbb")));
}

TEST(StackCompositor, PaintBackgroundKeepsTheBrushPattern) {
    const TStackCompositor compositor;
    const auto picture = Target();
    TBitmap pattern;
    picture->Canvas().Brush.SetBitmap(&pattern);
    compositor.PaintBackground(picture->Canvas(), {0, 0, 5, 2});
    EXPECT_TRUE(PixelsAre(*picture, [](int x, int y) { return x < 5 ? Checker(x, y) : Marker; }));
    EXPECT_EQ(picture->Canvas().Brush.Bitmap(), &pattern);
}

// Draws row's pixels ('.' leaves the layer transparent) into both rows of layer, telling it
// as a drawing does.
void Draw(TImageLayer& layer, std::string_view row) {
    for (std::size_t x = 0; x < row.size(); ++x)
        if (row[x] != '.')
            FillArea(layer.GetCanvas(), {int(x), 0, int(x) + 1, 2}, Legend.at(row[x]));
}

// Hidden layers are left out and the work layer shows directly above the current layer in
// the view and in the flattened picture alike; the eyedropper looks through the work layer.
TEST(StackCompositor, EveryUseOfAStackFollowsItsOneOrder) {
    TLayerStack stack;
    stack.Frame().Resize(11, 2);
    for (int i = 0; i < 3; ++i)
        stack.AddLayer();
    Draw(*stack.GetLayer(0), "..aaaa.a.a.");
    Draw(*stack.GetLayer(1), "...ccc..c..");
    Draw(*stack.GetLayer(2), "bbbbbbbbbbb");
    stack.GetLayer(2)->SetVisible(false);
    Draw(*stack.GetLayer(3), ".....b.bb..");
    stack.SetItemIndex(1);
    stack.WorkLayer().SetVisible(true);
    Draw(stack.WorkLayer(), "....ww...ww");

    const std::string shown = "..acwb.bbww";
    EXPECT_TRUE(PixelsAre(stack.Composite().Picture(), Shows(shown)));
    EXPECT_TRUE(PixelsAre(*FlatPicture(stack), [&](int x, int) {
        const char c = shown[std::size_t(x)];
        return c == '.' ? clWhite : Legend.at(c);
    }));
    const std::string picked = "..accb.bba.";
    for (int x = 0; x < 11; ++x) {
        SCOPED_TRACE(testing::Message() << "column " << x);
        const char c = picked[std::size_t(x)];
        const std::optional<TColor> colour = TopmostLayerColor(stack, {x, 1});
        if (c == '.')
            EXPECT_FALSE(colour.has_value());
        else
            EXPECT_EQ(colour, Legend.at(c));
    }
}

} // namespace
