// Composing an area of random stacks must give, inside the area, what a plain per-pixel
// composition gives (the checkerboard, then every visible layer's pixels that are not
// clKeyColor, bottom to top, the visible work layer directly above the current layer), and
// must leave every pixel outside the area as it was. The stacks mix layers holding runs of
// pixels with holes, sparse layers, tiles opaque all over (some with one hole), layers
// opaque all over and empty layers; the areas are cut anywhere, mostly mid-tile. Every case
// is replayable from its seed, and runs composed on the calling thread and on every thread
// of the worker pool, which must give the same pixels and the same change notifications.

#include "document/LayerComposite.h"
#include "document/LayerStack.h"

#include "Pictures.h"
#include "PixelAssert.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr TColor Marker = RGB(1, 2, 3);

enum class TContent { Empty, Runs, Sparse, OpaqueTiles, Opaque };

class TRandomStack {
public:
    explicit TRandomStack(std::uint32_t seed) : FRandom(seed) {}

    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(FRandom);
    }
    bool OneIn(int n) { return Between(1, n) == 1; }

    TColor Colour() {
        const TColor colour = RGB(std::uint8_t(Between(0, 255)), std::uint8_t(Between(0, 255)),
                                  std::uint8_t(Between(0, 255)));
        return colour == clKeyColor ? RGB(0, 0, 0) : colour;
    }

    // A rectangle of width x height with edges anywhere; now and then all of it.
    TRect Area(int width, int height) {
        if (OneIn(6))
            return {0, 0, width, height};
        const int left = Between(0, width - 1);
        const int top = Between(0, height - 1);
        return {left, top, Between(left + 1, width), Between(top + 1, height)};
    }

    // Gives layer new random pixels of a random kind and tells it as a drawing would, or
    // as pixels written directly, whose bound the layer has to find itself.
    void Fill(TImageLayer& layer) {
        layer.Clear();
        switch (TContent(Between(0, 4))) {
        case TContent::Empty:
            break;
        case TContent::Runs:
            WriteRuns(layer, 2);
            break;
        case TContent::Sparse:
            WriteRuns(layer, 30);
            break;
        case TContent::OpaqueTiles:
            FillTiles(layer);
            break;
        case TContent::Opaque:
            FillArea(layer.GetCanvas(), layer.BoundsRect(), Colour());
            for (int i = Between(0, 3); i > 0; --i) {
                FillArea(layer.GetCanvas(), Area(layer.Width(), layer.Height()), Colour());
            }
            break;
        }
    }

private:
    // Runs of 1 to 80 pixels along the rows, one run in oneIn holding a colour.
    void WriteRuns(TImageLayer& layer, int oneIn) {
        TRect drawn;
        for (int y = 0; y < layer.Height(); ++y)
            for (int x = 0; x < layer.Width();) {
                const int end = std::min(layer.Width(), x + Between(1, 80));
                if (OneIn(oneIn)) {
                    const TColor colour = Colour();
                    for (int i = x; i < end; ++i)
                        layer.PutPixel(i, y, colour);
                    drawn = UnionRect(drawn, {x, y, end, y + 1});
                }
                x = end;
            }
        if (OneIn(2)) {
            layer.PixelsReplaced();
            layer.Surface().Changed(layer.BoundsRect());
        } else {
            layer.Surface().Changed(drawn);
        }
    }

    // Whole tiles of the opacity grid in one colour each, some of them with one hole.
    void FillTiles(TImageLayer& layer) {
        const TImageLayer& bitmap = layer;
        constexpr int W = TImageLayer::TileWidth;
        constexpr int H = TImageLayer::TileHeight;
        for (int top = 0; top < bitmap.Height(); top += H)
            for (int left = 0; left < bitmap.Width(); left += W) {
                if (OneIn(3))
                    continue;
                const TRect tile =
                    IntersectRect({left, top, left + W, top + H}, bitmap.BoundsRect());
                FillArea(layer.GetCanvas(), tile, Colour());
                if (OneIn(3)) {
                    const int x = Between(tile.Left, tile.Right - 1);
                    const int y = Between(tile.Top, tile.Bottom - 1);
                    FillArea(layer.GetCanvas(), {x, y, x + 1, y + 1}, clKeyColor);
                }
            }
    }

    std::mt19937 FRandom;
};

// The picture stack must show at (x, y), composed pixel by pixel.
TColor Reference(TLayerStack& stack, int x, int y) {
    TColor colour = Checker(x, y);
    const auto over = [&](const TImageLayer& layer) {
        const TColor pixel = layer.Pixel(x, y);
        if (pixel != clKeyColor)
            colour = pixel;
    };
    for (int index = 0; index < stack.Count(); ++index) {
        if (stack.GetLayer(index)->Visible())
            over(*stack.GetLayer(index));
        if (index == stack.ItemIndex() && stack.WorkLayer().Visible())
            over(stack.WorkLayer());
    }
    return colour;
}

// Every pixel of the picture in Marker, so that what a composition leaves out shows.
void Mark(TLayerStack& stack) {
    FillArea(stack.Composite().Canvas(), stack.Frame().ClientRect(), Marker);
}

// The smallest area composed on several threads: every area, or none.
constexpr std::size_t AllThreads = 0;
constexpr std::size_t OneThread = std::numeric_limits<std::size_t>::max();

// The threshold of composing on several threads set to pixels while it lives.
class TComposeThreshold {
public:
    explicit TComposeThreshold(std::size_t pixels) : FSaved(SetParallelComposePixels(pixels)) {}
    ~TComposeThreshold() { SetParallelComposePixels(FSaved); }
    TComposeThreshold(const TComposeThreshold&) = delete;
    TComposeThreshold& operator=(const TComposeThreshold&) = delete;

private:
    std::size_t FSaved;
};

class CompositeEquivalenceTest
    : public ::testing::TestWithParam<std::tuple<std::uint32_t, std::size_t>> {};

TEST_P(CompositeEquivalenceTest, AreaMatchesPerPixelComposition) {
    const TComposeThreshold threads(std::get<1>(GetParam()));
    TRandomStack random(std::get<0>(GetParam()));
    TLayerStack stack;
    stack.SetAutoRepaint(false);
    // Several tiles across and down, rarely a multiple of the tile size or of a vector step.
    const int width = random.Between(1, 700);
    const int height = random.Between(1, 60);
    stack.Frame().Resize(width, height);
    const int layers = random.Between(1, 7);
    while (stack.Count() < layers)
        stack.AddLayer();
    for (int index = 0; index < stack.Count(); ++index) {
        random.Fill(*stack.GetLayer(index));
        stack.GetLayer(index)->SetVisible(random.OneIn(4) ? 0 : 1);
    }
    // Now and then a stroke under way: the work layer shown above the current layer.
    if (random.OneIn(3)) {
        stack.SetItemIndex(random.Between(0, stack.Count() - 1));
        random.Fill(stack.WorkLayer());
        stack.WorkLayer().SetVisible(1);
    }
    for (int round = 0; round < 5; ++round) {
        // Between compositions one layer changes: new pixels or the other visibility.
        TImageLayer& layer = *stack.GetLayer(random.Between(0, stack.Count() - 1));
        if (random.OneIn(2))
            random.Fill(layer);
        else
            layer.SetVisible(layer.Visible() ? 0 : 1);
        const TRect area = random.Area(width, height);
        SCOPED_TRACE(testing::Message() << "round " << round << ", area " << area.Left << ","
                                        << area.Top << "," << area.Right << "," << area.Bottom);
        Mark(stack);
        stack.Composite().Compose(area);
        ASSERT_TRUE(PixelsAre(stack.Composite().Picture(), [&](int x, int y) {
            const bool inside =
                x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
            return inside ? Reference(stack, x, y) : Marker;
        }));
    }
}

// The areas the picture's bitmap is told of while a composition of area runs.
std::vector<TRect> Notified(TLayerStack& stack, const TRect& area) {
    std::vector<TRect> areas;
    stack.Composite().Picture().OnChange = [&](TObject*) {
        areas.push_back(stack.Composite().Picture().LastChange());
    };
    stack.Composite().Compose(area);
    stack.Composite().Picture().OnChange = nullptr;
    return areas;
}

// Random areas of random stacks big enough for several bands of tiles, composed on the
// calling thread and then on every thread over a marked picture.
TEST(CompositeThreadsTest, EveryThreadGivesTheSameNotificationsAndPixels) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TRandomStack random(seed);
        TLayerStack stack;
        stack.SetAutoRepaint(false);
        const int width = random.Between(1, 1200);
        const int height = random.Between(1, 200);
        stack.Frame().Resize(width, height);
        while (stack.Count() < 5)
            stack.AddLayer();
        for (int index = 0; index < stack.Count(); ++index)
            random.Fill(*stack.GetLayer(index));
        const TRect area = random.Area(width, height);
        std::vector<TRect> oneThread;
        Mark(stack);
        {
            const TComposeThreshold threads(OneThread);
            oneThread = Notified(stack, area);
        }
        std::vector<TColor> expected;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                expected.push_back(stack.Composite().Picture().GetPixel(x, y));
        Mark(stack);
        const TComposeThreshold threads(AllThreads);
        EXPECT_EQ(Notified(stack, area), oneThread);
        ASSERT_TRUE(PixelsAre(stack.Composite().Picture(), [&](int x, int y) {
            return expected[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CompositeEquivalenceTest,
                         ::testing::Combine(::testing::Range(1u, 101u),
                                            ::testing::Values(OneThread, AllThreads)),
                         [](const auto& named) {
                             return std::to_string(std::get<0>(named.param)) +
                                    (std::get<1>(named.param) == OneThread ? "_OneThread"
                                                                           : "_AllThreads");
                         });

} // namespace
