// A full repaint of the layer stack: the checkerboard and 16 visible layers composed into
// the control's 32-bit picture, beside a memcpy of the bytes the layers hold.

#include "BenchSupport.h"
#include "ImageLayerList.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int Layers = 16;

// Argument: the canvas width; the height follows at 16:9.
void BM_StackFullRepaint(benchmark::State& state) {
    const int W = int(state.range(0));
    const int H = W * 9 / 16;
    TImageLayerList stack;
    stack.resize(W, H);
    // A hidden widget gets its size change only when shown; the layers follow then.
    stack.show();
    stack.SetAutoRepaint(false);
    while (stack.Count() < Layers)
        stack.AddLayer();
    // Opaque stripes on every layer so each one really contributes pixels.
    for (int i = 0; i < Layers; ++i) {
        TCanvas& canvas = stack.GetLayer(i)->GetCanvas();
        canvas.Brush.SetColor(RGB(std::uint8_t(i * 15), 80, 200));
        canvas.FillRect({0, i * (H / Layers), W, (i + 1) * (H / Layers)});
    }
    if (stack.GetLayer(0)->Bitmap().Width() != W)
        state.SkipWithError("the layers did not take the control's size");
    for (auto _ : state) {
        stack.Paint();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(Layers) * W * H * 3);
}
BENCHMARK(BM_StackFullRepaint)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);

void BM_StackLayerBytesMemcpy(benchmark::State& state) {
    const int W = int(state.range(0));
    const int H = W * 9 / 16;
    const std::size_t bytes = std::size_t(W) * H * 3;
    std::vector<std::vector<std::uint8_t>> sources(Layers, std::vector<std::uint8_t>(bytes, 7));
    std::vector<std::uint8_t> target(bytes);
    for (auto _ : state) {
        for (const auto& source : sources)
            std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(Layers) * bytes);
}
BENCHMARK(BM_StackLayerBytesMemcpy)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);

} // namespace
