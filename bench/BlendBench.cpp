// The blend rows in every mode on 16 soft-edged layers (partial alpha everywhere, as a soft
// brush leaves it) over an opaque backdrop, composed row by row as the compositor does,
// beside pixman's operator for the mode on the same premultiplied pixels, layer after layer
// over the whole picture. Both run on one thread and are timed in that thread's CPU time; an
// opacity below 255 is pixman's solid mask.

#include "BenchSupport.h"
#include "platform/BlendRows.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pixman.h>
#include <random>
#include <vector>

namespace {

constexpr int BlendLayers = 16;

pixman_op_t PixmanOperator(TBlendMode mode) {
    switch (mode) {
    case TBlendMode::Normal:
        return PIXMAN_OP_OVER;
    case TBlendMode::Multiply:
        return PIXMAN_OP_MULTIPLY;
    case TBlendMode::Screen:
        return PIXMAN_OP_SCREEN;
    case TBlendMode::Overlay:
        return PIXMAN_OP_OVERLAY;
    case TBlendMode::Darken:
        return PIXMAN_OP_DARKEN;
    case TBlendMode::Lighten:
        return PIXMAN_OP_LIGHTEN;
    case TBlendMode::ColorDodge:
        return PIXMAN_OP_COLOR_DODGE;
    case TBlendMode::ColorBurn:
        return PIXMAN_OP_COLOR_BURN;
    case TBlendMode::HardLight:
        return PIXMAN_OP_HARD_LIGHT;
    case TBlendMode::SoftLight:
        return PIXMAN_OP_SOFT_LIGHT;
    case TBlendMode::Difference:
        return PIXMAN_OP_DIFFERENCE;
    case TBlendMode::Exclusion:
        return PIXMAN_OP_EXCLUSION;
    case TBlendMode::Hue:
        return PIXMAN_OP_HSL_HUE;
    case TBlendMode::Saturation:
        return PIXMAN_OP_HSL_SATURATION;
    case TBlendMode::Color:
        return PIXMAN_OP_HSL_COLOR;
    case TBlendMode::Luminosity:
        return PIXMAN_OP_HSL_LUMINOSITY;
    case TBlendMode::Plus:
        break;
    }
    return PIXMAN_OP_ADD;
}

// Layer layer as premultiplied a8r8g8b8 words: soft round dabs on a grid of 48 pixels, each
// of its own colour, whose alpha falls off from 254 at the centre to 1 between them, so no
// pixel is transparent or opaque. The same seed gives the same pixels in every run.
std::vector<std::uint32_t> SoftLayer(int layer, int width, int height) {
    constexpr int Cell = 48;
    std::mt19937 random(std::uint32_t(2000 + layer));
    const int columns = width / Cell + 2;
    const int rows = height / Cell + 2;
    std::vector<std::uint32_t> colours(std::size_t(columns) * std::size_t(rows));
    for (std::uint32_t& colour : colours)
        colour = random() & 0xFFFFFFu;
    // Each layer's grid is shifted, so the dabs of different layers overlap.
    const int shift = (layer * 13) % Cell;
    std::vector<std::uint32_t> words(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int cx = (x + shift) / Cell;
            const int cy = (y + shift) / Cell;
            const double dx = (x + shift) % Cell - Cell / 2.0;
            const double dy = (y + shift) % Cell - Cell / 2.0;
            const double reach = std::sqrt(dx * dx + dy * dy) / (Cell / 2.0 * std::sqrt(2.0));
            const auto alpha = std::uint32_t(std::lround(254.0 - 253.0 * reach));
            const std::uint32_t colour =
                colours[std::size_t(cy) * std::size_t(columns) + std::size_t(cx)];
            std::uint32_t word = alpha << 24;
            for (int shiftBits = 0; shiftBits < 24; shiftBits += 8) {
                const std::uint32_t channel = (colour >> shiftBits) & 0xFF;
                word |= std::uint32_t(std::lround(channel * alpha / 255.0)) << shiftBits;
            }
            words[std::size_t(y) * std::size_t(width) + std::size_t(x)] = word;
        }
    return words;
}

// The BlendLayers soft layers of one size, made once for the runs of that size in a row.
const std::vector<std::vector<std::uint32_t>>& SoftLayers(int width, int height) {
    static int madeWidth = 0, madeHeight = 0;
    static std::vector<std::vector<std::uint32_t>> layers;
    if (madeWidth != width || madeHeight != height) {
        layers.clear();
        for (int i = 0; i < BlendLayers; ++i)
            layers.push_back(SoftLayer(i, width, height));
        madeWidth = width;
        madeHeight = height;
    }
    return layers;
}

// An opaque backdrop of grey levels in squares, like the canvas a stack lies on.
std::vector<std::uint32_t> Backdrop(int width, int height) {
    std::vector<std::uint32_t> words(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t grey = ((x / 8 + y / 8) % 2) != 0 ? 0xC0 : 0x70;
            words[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                0xFF000000u | grey << 16 | grey << 8 | grey;
        }
    return words;
}

// Rows first .. end of target composed from layers, every one in mode at opacity, all
// layers' rows at a time.
void ComposeRows(std::vector<std::uint32_t>& target,
                 const std::vector<std::vector<std::uint32_t>>& layers, int width, int first,
                 int end, TBlendMode mode, int opacity) {
    std::vector<TBlendSource> sources(layers.size(), TBlendSource{nullptr, opacity, mode});
    for (int y = first; y < end; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(width);
        for (std::size_t i = 0; i < layers.size(); ++i)
            sources[i].Pixels = reinterpret_cast<const std::uint8_t*>(layers[i].data() + at);
        BlendRows(reinterpret_cast<std::uint8_t*>(target.data() + at), sources.data(),
                  int(sources.size()), width);
    }
}

// Arguments: the mode (TBlendMode), the width (the height follows at 16:9) and the opacity.
void BM_BlendLayers(benchmark::State& state) {
    const auto mode = TBlendMode(state.range(0));
    const int W = int(state.range(1));
    const int H = W * 9 / 16;
    const int opacity = int(state.range(2));
    const std::vector<std::vector<std::uint32_t>>& layers = SoftLayers(W, H);
    std::vector<pixman_image_t*> sources;
    for (const std::vector<std::uint32_t>& layer : layers)
        sources.push_back(pixman_image_create_bits(
            PIXMAN_a8r8g8b8, W, H, const_cast<std::uint32_t*>(layer.data()), W * 4));
    const std::vector<std::uint32_t> backdrop = Backdrop(W, H);
    std::vector<std::uint32_t> ours = backdrop;
    std::vector<std::uint32_t> theirs = backdrop;
    std::vector<std::uint32_t> scratch(static_cast<std::size_t>(W));
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, theirs.data(), W * 4);
    const pixman_color_t fade{0, 0, 0, std::uint16_t(opacity * 257)};
    pixman_image_t* mask = opacity < 255 ? pixman_image_create_solid_fill(&fade) : nullptr;
    const pixman_op_t op = PixmanOperator(mode);
    std::vector<double> blends, pixmans, copies;
    for (auto _ : state) {
        // Each run starts from the backdrop, put back outside the timing.
        std::memcpy(ours.data(), backdrop.data(), backdrop.size() * 4);
        blends.push_back(MicrosecondsOf([&] {
            ComposeRows(ours, layers, W, 0, H, mode, opacity);
            benchmark::ClobberMemory();
        }));
        // The bound no composite passes: a copy of every layer's bytes, in the same order,
        // into one row.
        copies.push_back(MicrosecondsOf([&] {
            for (int y = 0; y < H; ++y)
                for (const std::vector<std::uint32_t>& layer : layers)
                    std::memcpy(scratch.data(), layer.data() + std::size_t(y) * W,
                                std::size_t(W) * 4);
            benchmark::ClobberMemory();
        }));
        std::memcpy(theirs.data(), backdrop.data(), backdrop.size() * 4);
        pixmans.push_back(MicrosecondsOf([&] {
            for (pixman_image_t* source : sources)
                pixman_image_composite32(op, source, mask, target, 0, 0, 0, 0, 0, 0, W, H);
        }));
    }
    const double blend = Median(blends);
    const double pixman = Median(pixmans);
    state.SetLabel(BlendModeName(mode).data());
    state.counters["blend_us"] = blend;
    state.counters["pixman_us"] = pixman;
    state.counters["memcpy_us"] = Median(copies);
    state.counters["vs_pixman"] = blend / pixman;
    state.counters["vs_memcpy"] = blend / Median(copies);
    if (mask != nullptr)
        pixman_image_unref(mask);
    pixman_image_unref(target);
    for (pixman_image_t* source : sources)
        pixman_image_unref(source);
}

// Every mode at 1920 x 1080, then Normal at 3840 x 2160 too: the other modes' work is the
// same per pixel at any size. Each at full opacity and at one that scales every source byte.
void BlendArguments(benchmark::internal::Benchmark* bench) {
    for (const int opacity : {255, 160})
        for (int mode = 0; mode < BlendModeCount; ++mode)
            bench->Args({mode, 1920, opacity});
    for (const int opacity : {255, 160})
        bench->Args({int(TBlendMode::Normal), 3840, opacity});
}
BENCHMARK(BM_BlendLayers)->Apply(BlendArguments)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
