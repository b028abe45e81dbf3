// The full composite of 16 visible layers over the checkerboard into the control's 32-bit
// picture, on four kinds of picture (StackContent.h), each beside pixman's OVER of the same
// pixels and a memcpy of the layers' bytes measured in the same run. Then areas composed on
// one thread and on all, and showing and hiding a layer, set against the dense composite of
// the same size.

#include "StackContent.h"
#include "document/LayerComposite.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <limits>
#include <pixman.h>
#include <vector>

namespace {

// The median elapsed time of samples runs of action: the composite runs on every core, so
// it and its bounds are timed by the clock on the wall.
template <typename Action> double MedianMicroseconds(int samples, Action&& action) {
    std::vector<double> times;
    for (int i = 0; i < samples; ++i)
        times.push_back(ElapsedMicrosecondsOf(action));
    return Median(times);
}

// Arguments: the content (TStackContent) and the canvas width; the height follows at 16:9.
// pixman composes the same pixels as a8r8g8b8 layers onto an x8r8g8b8 target.
void BM_StackComposite(benchmark::State& state) {
    const auto content = TStackContent(state.range(0));
    const int W = int(state.range(1));
    const int H = W * 9 / 16;
    const std::size_t pixels = std::size_t(W) * std::size_t(H);
    TLayerStack stack;
    stack.SetAutoRepaint(false);
    stack.Frame().Resize(W, H);
    while (stack.Count() < StackLayers)
        stack.AddLayer();
    std::vector<std::vector<std::uint32_t>> argb;
    std::vector<pixman_image_t*> sources;
    for (int i = 0; i < StackLayers; ++i) {
        argb.push_back(LayerWords(content, i, W, H));
        StoreLayer(*stack.GetLayer(i), argb.back());
        sources.push_back(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, argb.back().data(), W * 4));
    }
    std::vector<std::uint32_t> screen(pixels);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, screen.data(), W * 4);
    const std::size_t layerBytes = pixels * 4;
    std::vector<std::uint8_t> copy(layerBytes);
    // The three are taken in turns so that a change in the machine's load reaches all.
    std::vector<double> composites, pixmans, memcpys;
    stack.Composite().Paint();
    for (auto _ : state) {
        composites.push_back(MedianMicroseconds(3, [&] { stack.Composite().Paint(); }));
        pixmans.push_back(MedianMicroseconds(3, [&] {
            for (pixman_image_t* source : sources)
                pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0,
                                         W, H);
        }));
        memcpys.push_back(MedianMicroseconds(3, [&] {
            for (int i = 0; i < StackLayers; ++i) {
                std::size_t at = 0;
                stack.GetLayer(i)->Surface().ForEachTile(
                    stack.GetLayer(i)->BoundsRect(), [&](const TTilePart& part) {
                        const std::size_t bytes = std::size_t(part.Area.Width()) * 4;
                        for (int y = 0; y < int(part.Area.Height()); ++y, at += bytes)
                            std::memcpy(copy.data() + at,
                                        part.Pixels + std::size_t(y) * TTile::Stride, bytes);
                    });
            }
            benchmark::ClobberMemory();
        }));
    }
    const double composite = Median(composites);
    const double pixman = Median(pixmans);
    const double memcpyTime = Median(memcpys);
    state.SetLabel(ContentName(content));
    state.counters["composite_us"] = composite;
    state.counters["pixman_us"] = pixman;
    state.counters["memcpy_us"] = memcpyTime;
    state.counters["vs_pixman"] = composite / pixman;
    state.counters["vs_memcpy"] = composite / memcpyTime;
    pixman_image_unref(target);
    for (pixman_image_t* source : sources)
        pixman_image_unref(source);
}
BENCHMARK(BM_StackComposite)
    ->ArgsProduct({{int(TStackContent::Dense), int(TStackContent::Sparse),
                    int(TStackContent::Opaque), int(TStackContent::Banded)},
                   {1920, 3840}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// Hiding and showing the middle layer of the banded stack, each one repaint; the layer
// holds a 200 x 200 drawing (argument 0) or is opaque all over (argument 1). Reported per
// visibility change in elapsed time (the repaint of a large area runs on every core),
// beside the dense composite of the same size.
void BM_LayerVisibilityToggle(benchmark::State& state) {
    const int W = 3840;
    const int H = 2160;
    TLayerStack stack;
    PrepareStack(stack, TStackContent::Banded, W, H);
    // Every visibility change repaints, as in the editor.
    stack.SetAutoRepaint(true);
    TImageLayer& layer = *stack.GetLayer(StackLayers / 2);
    layer.Clear();
    TTileCanvas& canvas = layer.GetCanvas();
    canvas.Brush.SetColor(RGB(250, 120, 30));
    canvas.FillRect(state.range(0) == 0 ? TRect{1700, 900, 1900, 1100} : TRect{0, 0, W, H});
    stack.Composite().Paint();
    std::vector<double> toggles;
    for (auto _ : state)
        for (const std::uint8_t visible : {0, 1})
            toggles.push_back(ElapsedMicrosecondsOf([&] { layer.SetVisible(visible); }));
    const double composite = DenseCompositeMicroseconds(W, H);
    state.counters["toggle_us"] = Median(toggles);
    state.counters["dense_composite_us"] = composite;
    state.counters["ratio"] = Median(toggles) / composite;
}
// The threshold of composing on several threads: an area of the dense 1920 x 1080 stack,
// the full width and argument 0 rows high, composed on the calling thread (argument 1 = 0)
// or on every thread (1), in elapsed time.
void BM_ComposeAreaThreads(benchmark::State& state) {
    const int W = 1920;
    const int H = 1080;
    TLayerStack stack;
    PrepareStack(stack, TStackContent::Dense, W, H);
    stack.Composite().Paint();
    const TRect area{0, 0, W, int(state.range(0))};
    const std::size_t saved =
        SetParallelComposePixels(state.range(1) == 0 ? std::numeric_limits<std::size_t>::max() : 0);
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(ElapsedMicrosecondsOf([&] { stack.Composite().Compose(area); }));
    SetParallelComposePixels(saved);
    state.counters["compose_us"] = Median(times);
}
BENCHMARK(BM_ComposeAreaThreads)
    ->ArgsProduct({{16, 64, 256, 1080}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

BENCHMARK(BM_LayerVisibilityToggle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
