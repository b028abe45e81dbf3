#pragma once
// The pictures the composite is measured on, 16 layers of one size: layers holding pixels
// all over with holes between them (runs of 37 pixels in random colours, one run in five or
// one run in fifty holding pixels, the rest clKeyColor), layers opaque all over in random
// colours, and layers each holding one opaque band. The same pixels can be had as
// a8r8g8b8 words for pixman, holes as transparent black.

#include "BenchSupport.h"
#include "document/LayerStack.h"
#include "platform/PixelWord.h"

#include <cstdint>
#include <random>
#include <vector>

constexpr int StackLayers = 16;

enum class TStackContent { Dense, Sparse, Opaque, Banded };

inline const char* ContentName(TStackContent content) {
    switch (content) {
    case TStackContent::Dense:
        return "dense";
    case TStackContent::Sparse:
        return "sparse";
    case TStackContent::Opaque:
        return "opaque";
    default:
        return "banded";
    }
}

// Layer layer's pixels as a8r8g8b8 words, row after row; the same seed gives the same
// pixels in every run.
inline std::vector<std::uint32_t> LayerWords(TStackContent content, int layer, int width,
                                             int height) {
    constexpr int Run = 37;
    std::vector<std::uint32_t> words(std::size_t(width) * std::size_t(height), 0);
    if (content == TStackContent::Banded) {
        const int band = height / StackLayers;
        const std::uint32_t colour =
            0xFF000000u | (std::uint32_t(layer * 15) << 16) | (80u << 8) | 200u;
        std::fill(words.begin() + std::ptrdiff_t(layer) * band * width,
                  words.begin() + std::ptrdiff_t(layer + 1) * band * width, colour);
        return words;
    }
    const std::uint32_t oneIn = content == TStackContent::Dense    ? 5
                                : content == TStackContent::Sparse ? 50
                                                                   : 1;
    std::mt19937 random(std::uint32_t(1000 + layer));
    const std::uint32_t key = KeyWord(clKeyColor);
    for (std::size_t start = 0; start < words.size(); start += Run) {
        const bool filled = random() % oneIn == 0;
        std::uint32_t colour = random() & 0xFFFFFFu;
        // A run's colour is never the key colour, which would make it a hole.
        if (colour == key)
            colour ^= 1;
        if (!filled)
            continue;
        const std::size_t end = std::min(words.size(), start + Run);
        std::fill(words.begin() + std::ptrdiff_t(start), words.begin() + std::ptrdiff_t(end),
                  0xFF000000u | colour);
    }
    return words;
}

// Writes words (as LayerWords gives them) into the 24-bit layer and tells it which rows
// hold pixels, as a drawing would.
inline void StoreLayer(TImageLayer& layer, const std::vector<std::uint32_t>& words) {
    TRect drawn;
    for (int y = 0; y < layer.Height(); ++y) {
        auto row = layer.Surface().Cursor(y);
        bool rowDrawn = false;
        for (int x = 0; x < layer.Width(); ++x) {
            const std::uint32_t word =
                words[std::size_t(y) * std::size_t(layer.Width()) + std::size_t(x)];
            rowDrawn = rowDrawn || word >> 24 != 0;
            // Blank pixels stay blank tiles.
            if (word >> 24 != 0)
                row.Store(x, word & 0xFFFFFFu);
        }
        if (rowDrawn)
            drawn = UnionRect(drawn, {0, y, layer.Width(), y + 1});
    }
    layer.Surface().Changed(drawn);
}

// A stack of width x height holding StackLayers visible layers of content, its automatic
// repaint off.
inline void PrepareStack(TLayerStack& stack, TStackContent content, int width, int height) {
    stack.SetAutoRepaint(false);
    stack.Frame().Resize(width, height);
    while (stack.Count() < StackLayers)
        stack.AddLayer();
    for (int i = 0; i < StackLayers; ++i)
        StoreLayer(*stack.GetLayer(i), LayerWords(content, i, width, height));
}

// The median elapsed time of samples full composites of stack, which run on every core; the
// first, which looks at the layers' tiles, is not counted.
inline double CompositeMicroseconds(TLayerStack& stack, int samples = 20) {
    stack.Composite().Paint();
    std::vector<double> times;
    for (int i = 0; i < samples; ++i)
        times.push_back(ElapsedMicrosecondsOf([&] { stack.Composite().Paint(); }));
    return Median(times);
}

// The dense composite of a width x height picture, the measure the editor's actions are
// set against.
inline double DenseCompositeMicroseconds(int width, int height) {
    TLayerStack stack;
    PrepareStack(stack, TStackContent::Dense, width, height);
    return CompositeMicroseconds(stack);
}
