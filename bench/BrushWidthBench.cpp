// One move of the brush at a given width (the design's 5 and the largest, 128) on a
// 3840 x 2160 picture of 16 dense layers (StackContent.h) shown as the editor shows it, each
// move drawing its segment and repainting what it touched, set against a full composite of
// the same picture measured in the same run.

#include "BenchSupport.h"
#include "StackContent.h"
#include "StrokeHost.h"
#include "tools/ToolEngine.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int PictureWidth = 3840;
constexpr int PictureHeight = 2160;
constexpr int Moves = 100;

// Argument: the brush's width. Moves of 8 by 5 pixels, as a quick hand gives them; the
// repaints of a move run on every core, so both figures are elapsed time.
void BM_BrushMoveAtWidth(benchmark::State& state) {
    const int width = int(state.range(0));
    TLayerStack stack;
    PrepareStack(stack, TStackContent::Dense, PictureWidth, PictureHeight);
    if (stack.Frame().Width() != PictureWidth || stack.Frame().Height() != PictureHeight) {
        state.SkipWithError("the picture did not reach the asked size");
        return;
    }
    stack.SetItemIndex(StackLayers / 2);
    stack.SetAutoRepaint(true);
    TStrokeHost host;
    TToolEngine engine;
    engine.Options().SetWidth(tkBrush, width);
    std::vector<double> moves;
    for (auto _ : state) {
        engine.Press(stack, host, tkBrush, {300, 300});
        TPoint point;
        for (int i = 1; i <= Moves; ++i) {
            point = {300 + 8 * i, 300 + 5 * i};
            moves.push_back(ElapsedMicrosecondsOf([&] { engine.Move(stack, host, point); }));
        }
        engine.Release(stack, host, point);
    }
    const double move = Median(moves);
    const double composite = CompositeMicroseconds(stack);
    state.counters["move_us"] = move;
    state.counters["composite_us"] = composite;
    state.counters["ratio"] = move / composite;
}
BENCHMARK(BM_BrushMoveAtWidth)
    ->Arg(TToolEngine::BrushWidth)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
