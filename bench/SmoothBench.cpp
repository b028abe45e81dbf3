// One pointer move of a smooth brush at width 34 on a 3840 x 2160 stroke layer: the segment
// from the last pointer position to this one made as coverage and drawn into the stroke
// layer, in thread CPU time, beside the dense composite (StackContent.h) of a 16-layer
// picture of the same size. The brush is hard (argument 100) or soft all the way (0); the
// moves run along a long stroke, so each one writes pixels the last did not. Then the
// smooth ellipse outline of the whole canvas at width 8, redrawn on a cleared stroke layer
// as a figure's rubber band is on each move.

#include "StackContent.h"
#include "platform/Coverage.h"
#include "platform/SmoothDrawing.h"
#include "platform/TileSurface.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_SmoothBrushMove(benchmark::State& state) {
    constexpr int W = 3840;
    constexpr int H = 2160;
    constexpr int Width = 34;
    // A pointer move as a quick hand makes them: 18 pixels right and 7 down.
    constexpr TPoint Step{18, 7};
    const int hardness = int(state.range(0));
    TTileSurface stroke(W, H);
    TPoint last{200, 300};
    std::vector<double> moves;
    for (auto _ : state) {
        TPoint point{last.X + Step.X, last.Y + Step.Y};
        if (point.X >= W - 200 || point.Y >= H - 200) {
            point = {200, point.Y - 1500};
            last = point;
        }
        moves.push_back(MicrosecondsOf([&] {
            const TCoverage coverage =
                TCoverage::Segment(last, point, Width, hardness, stroke.BoundsRect());
            benchmark::DoNotOptimize(DrawCoverage(stroke, coverage, RGB(30, 140, 220)));
        }));
        last = point;
    }
    const double composite = DenseCompositeMicroseconds(W, H);
    state.counters["move_us"] = Median(moves);
    state.counters["dense_composite_us"] = composite;
    state.counters["ratio"] = Median(moves) / composite;
}

void BM_SmoothEllipseOutline(benchmark::State& state) {
    constexpr int W = 3840;
    constexpr int H = 2160;
    TTileSurface stroke(W, H);
    std::vector<double> redraws;
    for (auto _ : state)
        redraws.push_back(MicrosecondsOf([&] {
            stroke.Erase(stroke.BoundsRect());
            const TCoverage coverage =
                TCoverage::EllipseOutline({0, 0, W, H}, 8, stroke.BoundsRect());
            benchmark::DoNotOptimize(DrawCoverage(stroke, coverage, RGB(30, 140, 220)));
        }));
    const double composite = DenseCompositeMicroseconds(W, H);
    state.counters["redraw_us"] = Median(redraws);
    state.counters["dense_composite_us"] = composite;
    state.counters["ratio"] = Median(redraws) / composite;
}

} // namespace

BENCHMARK(BM_SmoothBrushMove)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_SmoothEllipseOutline)->Unit(benchmark::kMillisecond)->Iterations(20);
