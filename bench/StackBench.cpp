// A full repaint of the layer stack: the checkerboard and 16 visible layers composed into
// the control's 32-bit picture, beside a memcpy of the bytes the layers hold. Then the layer
// actions (showing and hiding a layer) set against a full composite of the same stack, and a
// full composite of opaque layers beside pixman's composite of the same pictures.

#include "BenchSupport.h"
#include "ImageLayerList.h"
#include "document/LayerStack.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <pixman.h>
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

constexpr int Samples = 20;

// The median time of Samples full composites of stack.
double CompositeMicroseconds(TLayerStack& stack) {
    std::vector<double> times;
    for (int i = 0; i < Samples; ++i)
        times.push_back(MicrosecondsOf([&] { stack.Paint(); }));
    return Median(times);
}

// A stack of width x height with Layers visible layers, each holding an opaque band as in
// the full repaint above.
void PrepareBands(TLayerStack& stack, int width, int height) {
    stack.Resize(width, height);
    while (stack.Count() < Layers)
        stack.AddLayer();
    for (int i = 0; i < Layers; ++i) {
        TCanvas& canvas = stack.GetLayer(i)->GetCanvas();
        canvas.Brush.SetColor(RGB(std::uint8_t(i * 15), 80, 200));
        canvas.FillRect({0, i * (height / Layers), width, (i + 1) * (height / Layers)});
    }
}

// Hiding and showing the middle layer of the banded stack, each one repaint; the layer
// holds a 200 x 200 drawing (argument 0) or is opaque all over (argument 1). Reported per
// visibility change, beside a full composite of the stack as it stands.
void BM_LayerVisibilityToggle(benchmark::State& state) {
    const int W = 3840;
    const int H = 2160;
    TLayerStack stack;
    PrepareBands(stack, W, H);
    TImageLayer& layer = *stack.GetLayer(Layers / 2);
    layer.Clear();
    TCanvas& canvas = layer.GetCanvas();
    canvas.Brush.SetColor(RGB(250, 120, 30));
    canvas.FillRect(state.range(0) == 0 ? TRect{1700, 900, 1900, 1100} : TRect{0, 0, W, H});
    stack.Paint();
    std::vector<double> toggles;
    for (auto _ : state)
        for (const std::uint8_t visible : {0, 1})
            toggles.push_back(MicrosecondsOf([&] { layer.SetVisible(visible); }));
    const double composite = CompositeMicroseconds(stack);
    state.counters["toggle_us"] = Median(toggles);
    state.counters["composite_us"] = composite;
    state.counters["ratio"] = Median(toggles) / composite;
}
BENCHMARK(BM_LayerVisibilityToggle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// A pixel of the opaque pictures: varied, never the key colour.
TColor PhotoPixel(int layer, int x, int y) {
    return RGB(std::uint8_t(x + 7 * layer), std::uint8_t(y + 3 * x), std::uint8_t(200 - layer));
}

// Layers opaque all over, as imported photos are: the full composite beside pixman's OVER
// of the same pixels as a8r8g8b8 layers onto an x8r8g8b8 target.
void BM_OpaqueStackComposite(benchmark::State& state) {
    const int W = 3840;
    const int H = 2160;
    TLayerStack stack;
    stack.Resize(W, H);
    while (stack.Count() < Layers)
        stack.AddLayer();
    std::vector<std::vector<std::uint32_t>> argb(Layers,
                                                 std::vector<std::uint32_t>(std::size_t(W) * H));
    std::vector<pixman_image_t*> sources;
    for (int i = 0; i < Layers; ++i) {
        TBitmap& bitmap = stack.GetLayer(i)->Bitmap();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const TColor c = PhotoPixel(i, x, y);
                bitmap.PutPixel(x, y, c);
                argb[std::size_t(i)][std::size_t(y) * W + std::size_t(x)] =
                    0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) |
                    (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
            }
        bitmap.Changed(bitmap.BoundsRect());
        sources.push_back(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, argb[std::size_t(i)].data(), W * 4));
    }
    std::vector<std::uint32_t> screen(std::size_t(W) * H);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, screen.data(), W * 4);
    stack.Paint();
    std::vector<double> pixman;
    for (auto _ : state)
        pixman.push_back(MicrosecondsOf([&] {
            for (pixman_image_t* source : sources)
                pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0,
                                         W, H);
        }));
    const double composite = CompositeMicroseconds(stack);
    state.counters["composite_us"] = composite;
    state.counters["pixman_us"] = Median(pixman);
    state.counters["ratio"] = composite / Median(pixman);
    pixman_image_unref(target);
    for (pixman_image_t* source : sources)
        pixman_image_unref(source);
}
BENCHMARK(BM_OpaqueStackComposite)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
