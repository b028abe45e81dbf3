/*
 * Tells which soft content a layer stack holds, in two ways: what its layers hold one by one, and
 * what remains partial once the shown layers are composed. The first goes by layer settings and
 * tile kinds. The second merges the shown layers into a map of coverage per pixel, built only when
 * one of them is soft.
 */
#include "pictures/SoftLoss.h"

#include "document/LayerStack.h"

#include <algorithm>
#include <cstdint>
#include <vector>

TSoftLoss LayerFileSoftLoss(const TLayerStack& stack) {
    TSoftLoss loss;
    for (int i = 0; i < stack.Count(); ++i) {
        const TImageLayer& layer = *stack.GetLayer(i);
        loss.Opacity |= layer.Opacity() != 255;
        loss.Modes |= layer.Mode() != TBlendMode::Normal;
        // The || skips the tile walk once an earlier layer was found to hold partial alpha.
        loss.PartialAlpha = loss.PartialAlpha || HoldsPartialAlpha(layer);
    }
    return loss;
}

bool HoldsPartialAlpha(const TImageLayer& layer) {
    bool partial = false;
    layer.Surface().ForEachTile(layer.BoundsRect(), [&partial](const TTilePart& tile) {
        partial |= tile.Content == TTileContent::Translucent;
    });
    return partial;
}

// A pixel's composed alpha is 255 where some layer covers it wholly and 0 where none covers
// it at all, whatever the modes; everything else is partial.
bool FlatPartialAlpha(const TLayerStack& stack) {
    std::vector<const TImageLayer*> shown;
    bool soft = false;
    for (int i = 0; i < stack.Count(); ++i) {
        const TImageLayer* layer = stack.GetLayer(i);
        if (!layer->Visible() || layer->Opacity() == 0)
            continue;
        shown.push_back(layer);
        soft = soft || layer->Opacity() != 255 || HoldsPartialAlpha(*layer);
    }
    // With no soft layer the map could hold only 0 and 2, so it is not built.
    if (!soft)
        return false;
    const TRect picture = stack.PictureRect();
    const int width = picture.Right - picture.Left;
    // Per pixel: 0 uncovered, 1 covered in part, 2 covered wholly.
    std::vector<std::uint8_t> cover(std::size_t(width) * std::size_t(picture.Bottom - picture.Top));
    for (const TImageLayer* layer : shown) {
        const bool whole = layer->Opacity() == 255;
        layer->Surface().ForEachTile(picture, [&](const TTilePart& tile) {
            if (tile.Content == TTileContent::Empty)
                return;
            for (int y = tile.Area.Top; y < tile.Area.Bottom; ++y) {
                const TConstRowRun run = layer->Surface().Read(tile.Area.Left, y);
                const int count = std::min(run.Count, tile.Area.Right - tile.Area.Left);
                // With picture.Left 10, picture.Top 20 and width 100, a tile starting at 15 has
                // its row 22 at index 2 * 100 + 5 = 205.
                std::uint8_t* row = cover.data() +
                                    std::size_t(y - picture.Top) * std::size_t(width) +
                                    std::size_t(tile.Area.Left - picture.Left);
                for (int x = 0; x < count; ++x) {
                    const std::uint8_t alpha = run.Data[std::size_t(x) * 4 + 3];
                    // The strongest cover wins, whatever the layer order: alpha 255 at opacity 128
                    // gives 1, and alpha 255 in a layer at opacity 255 raises it to 2.
                    if (alpha != 0)
                        row[x] = std::max(row[x], std::uint8_t(whole && alpha == 255 ? 2 : 1));
                }
            }
        });
    }
    return std::find(cover.begin(), cover.end(), std::uint8_t(1)) != cover.end();
}
