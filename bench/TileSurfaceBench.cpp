// The tiled surface beside the bitmap it will replace: sharing a drawn 3840 x 2160 surface
// against the dense composite of that size, a whole-picture fill and a wide-pen stroke on
// each (as ratios of the same run), and the memory a new 16384 x 16384 surface holds.

#include "BenchSupport.h"
#include "StackContent.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/TileCanvas.h"
#include "platform/TileSurface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Width = 3840;
constexpr int Height = 2160;

// Zigzags across the whole picture, the way a brush stroke crosses tiles at every angle.
std::vector<TPoint> Stroke() {
    std::vector<TPoint> points;
    for (int i = 0; i <= 24; ++i)
        points.push_back({i * Width / 24, i % 2 == 0 ? 40 : Height - 40});
    return points;
}

template <class Canvas> void DrawStroke(Canvas& canvas, const std::vector<TPoint>& points) {
    canvas.Pen.Width = 24;
    canvas.Pen.Color = RGB(30, 90, 200);
    canvas.Polyline(points);
}

void BM_TileSurfaceShare(benchmark::State& state) {
    TTileSurface surface(Width, Height);
    surface.Canvas().Brush.SetColor(RGB(200, 40, 60));
    surface.Canvas().FillRect(surface.BoundsRect());
    std::vector<double> shares;
    for (auto _ : state) {
        std::unique_ptr<TTileSurface> copy;
        shares.push_back(MicrosecondsOf([&] { copy = surface.Share(); }));
        benchmark::DoNotOptimize(copy.get());
    }
    const double composite = DenseCompositeMicroseconds(Width, Height);
    state.counters["share_us"] = Median(shares);
    state.counters["dense_composite_us"] = composite;
    state.counters["share_ratio"] = Median(shares) / composite;
}
BENCHMARK(BM_TileSurfaceShare)->Unit(benchmark::kMillisecond)->Iterations(50);

// Both sides in the same rounds, so the ratio holds whatever else the machine does.
template <class OnBitmap, class OnTiles>
void Compare(benchmark::State& state, OnBitmap&& onBitmap, OnTiles&& onTiles) {
    TBitmap bitmap;
    bitmap.SetSize(Width, Height);
    TTileSurface surface(Width, Height);
    std::vector<double> bitmapTimes, tileTimes;
    for (auto _ : state) {
        bitmapTimes.push_back(MicrosecondsOf([&] { onBitmap(bitmap.Canvas()); }));
        tileTimes.push_back(MicrosecondsOf([&] { onTiles(surface.Canvas()); }));
    }
    state.counters["bitmap_us"] = Median(bitmapTimes);
    state.counters["tiles_us"] = Median(tileTimes);
    state.counters["tiles_ratio"] = Median(tileTimes) / Median(bitmapTimes);
}

void BM_TileSurfaceFillRect(benchmark::State& state) {
    int turn = 0;
    const auto fill = [&](auto& canvas) {
        canvas.Brush.SetColor(turn++ % 4 < 2 ? RGB(10, 200, 30) : RGB(200, 10, 30));
        canvas.FillRect({0, 0, Width, Height});
    };
    Compare(state, fill, fill);
}
BENCHMARK(BM_TileSurfaceFillRect)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_TileSurfaceWideStroke(benchmark::State& state) {
    const std::vector<TPoint> points = Stroke();
    const auto stroke = [&](auto& canvas) { DrawStroke(canvas, points); };
    Compare(state, stroke, stroke);
}
BENCHMARK(BM_TileSurfaceWideStroke)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_NewSurfaceMemory(benchmark::State& state) {
    constexpr int Side = 16384;
    std::size_t bytes = 0;
    for (auto _ : state) {
        TTileSurface surface(Side, Side);
        bytes = surface.MemoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["surface_bytes"] = double(bytes);
    // What a 24-bit bitmap of that size holds.
    state.counters["bitmap_bytes"] = double(Side) * Side * 3;
    state.counters["memory_ratio"] = double(bytes) / (double(Side) * Side * 3);
}
BENCHMARK(BM_NewSurfaceMemory)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
