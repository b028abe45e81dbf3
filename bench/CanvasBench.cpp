// The canvas's hot paths: compositing a 24-bit layer onto the 32-bit screen surface with the
// key colour skipped, measured against a plain memcpy of the same source bytes, and a surface
// fill of a whole screen.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;

std::unique_ptr<TBitmap> Surface(TPixelFormat format) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(ScreenWidth, ScreenHeight);
    return bitmap;
}

// A layer of varied colours with a key-colour pixel every few pixels and key-colour blocks,
// as a layer with strokes on a transparent ground has.
std::unique_ptr<TBitmap> Layer() {
    auto layer = Surface(pf24bit);
    std::uint32_t state = 12345;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const bool key = (state >> 28) < 3 || (x / 64 + y / 64) % 5 == 0;
            layer->PutPixel(x, y, key ? clKeyColor : TColor(state >> 8));
        }
    return layer;
}

void BM_BrushCopy24To32(benchmark::State& state) {
    const auto layer = Layer();
    const auto screen = Surface(pf32bit);
    TCanvas& canvas = screen->Canvas();
    canvas.Brush.SetStyle(bsClear);
    const TRect all = layer->BoundsRect();
    for (auto _ : state) {
        canvas.BrushCopy(all, *layer, all, clKeyColor);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(layer->Stride()) * ScreenHeight);
}
BENCHMARK(BM_BrushCopy24To32)->Unit(benchmark::kMicrosecond);

void BM_MemcpyLayerBytes(benchmark::State& state) {
    const auto layer = Layer();
    const std::size_t bytes = layer->Stride() * ScreenHeight;
    std::vector<std::uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), layer->ScanLine(0), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}
BENCHMARK(BM_MemcpyLayerBytes)->Unit(benchmark::kMicrosecond);

void BM_FloodFillScreen(benchmark::State& state) {
    const auto screen = Surface(pf24bit);
    TCanvas& canvas = screen->Canvas();
    const TColor colours[] = {clKeyColor, clWhite};
    int turn = 0;
    for (auto _ : state) {
        // Alternate colours, so every round fills the whole area afresh.
        const TColor seed = canvas.Pixels(0, 0);
        canvas.Brush.SetColor(colours[turn]);
        turn = 1 - turn;
        canvas.FloodFill(ScreenWidth / 2, ScreenHeight / 2, seed);
    }
    state.SetItemsProcessed(state.iterations() * ScreenWidth * ScreenHeight);
}
BENCHMARK(BM_FloodFillScreen)->Unit(benchmark::kMillisecond);

} // namespace
