// The undo steps on a small host of their own, through TLayerHost alone: an edit turns its
// parts back in the opposite order and sets the index last, a part that raises leaves the
// host as it was, a patch narrows to the pixels that changed, and a change an earlier patch
// already keeps costs no second patch.

#include "document/LayerSteps.h"

#include "Pictures.h"
#include "PixelAssert.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Layers in a list and a current index; every call the steps make is logged.
class TTestHost : public TLayerHost {
public:
    explicit TTestHost(int count) {
        for (int i = 0; i < count; ++i)
            Layers.push_back(std::make_unique<TImageLayer>(4, 3));
    }
    int LayerCount() const override { return int(Layers.size()); }
    TImageLayer& LayerAt(int index) const override { return *Layers[std::size_t(index)]; }
    std::unique_ptr<TImageLayer> TakeLayer(int index) override {
        Log += "take " + std::to_string(index) + ";";
        auto layer = std::move(Layers[std::size_t(index)]);
        Layers.erase(Layers.begin() + index);
        return layer;
    }
    void PutLayer(int index, std::unique_ptr<TImageLayer>& layer) override {
        if (std::exchange(RefuseNextPut, false))
            throw std::bad_alloc();
        Log += "put " + std::to_string(index) + ";";
        Layers.insert(Layers.begin() + index, std::move(layer));
    }
    int CurrentIndex() const override { return Index; }
    void SetCurrentIndex(int index) override {
        Log += "index " + std::to_string(index) + ";";
        Index = index;
    }

    std::vector<const TImageLayer*> Order() const {
        std::vector<const TImageLayer*> order;
        for (const auto& layer : Layers)
            order.push_back(layer.get());
        return order;
    }

    std::vector<std::unique_ptr<TImageLayer>> Layers;
    int Index = 0;
    // The next put raises, as a layer that cannot grow would; putting back what was just
    // taken cannot.
    bool RefuseNextPut = false;
    std::string Log;
};

// An edit that deletes layer 0, then inserts a layer at 1, and moves the index from 0 to 1.
std::unique_ptr<TLayerEdit> DeleteThenInsert(TTestHost& host) {
    auto edit = std::make_unique<TLayerEdit>(host);
    edit->Add(std::make_unique<TLayerMove>(host, 0, host.TakeLayer(0)));
    host.Layers.insert(host.Layers.begin() + 1, std::make_unique<TImageLayer>(4, 3));
    edit->Add(std::make_unique<TLayerMove>(host, 1, nullptr));
    host.Index = 1;
    EXPECT_TRUE(edit->Finish());
    host.Log.clear();
    return edit;
}

TEST(LayerSteps, AnEditTurnsItsPartsBackInTheOppositeOrderAndSetsTheIndexLast) {
    TTestHost host(2);
    const auto before = host.Order();
    auto edit = DeleteThenInsert(host);
    const auto after = host.Order();

    edit->Undo();
    EXPECT_EQ(host.Log, "take 1;put 0;index 0;");
    EXPECT_EQ(host.Order(), before);
    host.Log.clear();
    edit->Redo();
    EXPECT_EQ(host.Log, "take 0;put 1;index 1;");
    EXPECT_EQ(host.Order(), after);
}

// The insertion is turned back before the deletion's put raises; undoing the insertion
// again puts everything back as it was, the index too.
TEST(LayerSteps, APartThatRaisesLeavesTheHostAsItWas) {
    TTestHost host(2);
    auto edit = DeleteThenInsert(host);
    const auto after = host.Order();
    host.RefuseNextPut = true;
    EXPECT_THROW(edit->Undo(), std::bad_alloc);
    EXPECT_EQ(host.Log, "take 1;put 1;");
    EXPECT_EQ(host.Order(), after);
    EXPECT_EQ(host.Index, 1);
    // The step still holds what it needs: it goes through once the put succeeds.
    edit->Undo();
    EXPECT_EQ(host.LayerCount(), 2);
    EXPECT_EQ(host.Index, 0);
}

TEST(LayerSteps, AnEditOfNothingIsNoStepButAnIndexChangeIs) {
    TTestHost host(2);
    EXPECT_FALSE(TLayerEdit(host).Finish());
    TLayerEdit edit(host);
    host.Index = 1;
    EXPECT_TRUE(edit.Finish());
    TLayerEdit shown(host);
    host.LayerAt(0).SetVisible(0);
    EXPECT_TRUE(shown.Finish());
    shown.Undo();
    EXPECT_TRUE(host.LayerAt(0).Visible());
    shown.Redo();
    EXPECT_FALSE(host.LayerAt(0).Visible());
}

// A patch alone on its layer narrows to the rows and columns that changed; two patches of
// one layer keep their rectangles, since the earlier must also restore what the later
// changed back.
TEST(LayerSteps, APatchNarrowsToWhatChanged) {
    TTestHost host(1);
    TImageLayer& layer = host.LayerAt(0);
    TPixelPatch patch(layer, {0, 0, 4, 3});
    layer.PutPixel(1, 1, RGB(9, 9, 9));
    layer.PutPixel(2, 2, RGB(9, 9, 9));
    const std::size_t whole = patch.Bytes();
    EXPECT_TRUE(patch.Crop());
    EXPECT_EQ(patch.Rect(), (TRect{1, 1, 3, 3}));
    EXPECT_EQ(whole - patch.Bytes(), std::size_t(4 * 3 - 2 * 2) * 3);
    patch.Undo();
    EXPECT_TRUE(PixelsAre(*layer.ToBitmap(), clKeyColor));
    patch.Redo();
    EXPECT_EQ(layer.Pixel(2, 2), RGB(9, 9, 9));

    TPixelPatch unchanged(layer, {0, 0, 4, 3});
    EXPECT_FALSE(unchanged.Crop());
}

TEST(LayerSteps, AChangeAnEarlierPatchKeepsCostsNoSecondPatch) {
    TTestHost host(1);
    TImageLayer& layer = host.LayerAt(0);
    TLayerEdit edit(host);
    edit.SavePixels(layer, {0, 0, 3, 3});
    const std::size_t one = edit.Bytes();
    edit.SavePixels(layer, {1, 1, 3, 2});
    EXPECT_EQ(edit.Bytes(), one);
    EXPECT_TRUE(edit.Keeps(layer, {0, 0, 3, 3}));
    EXPECT_FALSE(edit.Keeps(layer, {0, 0, 4, 3}));
    edit.SavePixels(layer, {2, 0, 4, 3});
    EXPECT_GT(edit.Bytes(), one);
}

// Raw premultiplied words of a layer's pixels, alpha included.
std::vector<std::uint32_t> Words(const TImageLayer& layer) {
    std::vector<std::uint32_t> words;
    for (int y = 0; y < layer.Height(); ++y)
        for (int x = 0; x < layer.Width(); ++x) {
            std::uint32_t word;
            std::memcpy(&word, layer.Surface().Read(x, y).Data, 4);
            words.push_back(word);
        }
    return words;
}

void PutWord(TImageLayer& layer, int x, int y, std::uint32_t word) {
    std::memcpy(layer.Surface().Write(x, y).Data, &word, 4);
}

// Partial alpha on either side of a change comes back exactly on undo and redo: before it,
// after it, or both; a patch of hard pixels keeps its three bytes a pixel.
TEST(LayerSteps, APatchKeepsPartialAlphaOnEitherSide) {
    const std::uint32_t soft = 0x40201080; // alpha 0x40, premultiplied
    const std::uint32_t softer = 0x08040210;
    const std::uint32_t red = 0xFF0000FF;
    const struct {
        const char* name;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {{"soft to hard", soft, red},
                 {"hard to soft", red, soft},
                 {"soft to soft", soft, softer},
                 {"transparent to soft", 0, soft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHost host(1);
        TImageLayer& layer = host.LayerAt(0);
        PutWord(layer, 3, 2, red);
        PutWord(layer, 1, 1, c.before);
        const auto before = Words(layer);
        TPixelPatch patch(layer, {0, 0, 4, 3});
        PutWord(layer, 1, 1, c.after);
        PutWord(layer, 2, 1, c.after);
        const auto after = Words(layer);
        EXPECT_TRUE(patch.Crop());
        EXPECT_EQ(patch.Rect(), (TRect{1, 1, 3, 2}));
        patch.Undo();
        EXPECT_EQ(Words(layer), before);
        patch.Redo();
        EXPECT_EQ(Words(layer), after);
    }
    TTestHost host(1);
    TPixelPatch hard(host.LayerAt(0), {0, 0, 4, 3});
    EXPECT_EQ(hard.Bytes(), sizeof(hard) + 4 * 3 * 3);
}

} // namespace
