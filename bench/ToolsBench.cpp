// The tool engine: a 200-move stroke with the brush and with the rectangle tool on a layer
// stack without a window, a long free-form outline and window resize steps on the shown
// editor, each set against the dense composite (StackContent.h) of the same size measured in
// the same run.

#include "BenchSupport.h"
#include "StackContent.h"
#include "StrokeHost.h"
#include "controls/TSpeedButton.h"
#include "tools/ToolEngine.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int Moves = 200;

// Arguments: canvas width, height, number of visible layers.
bool PrepareEditor(benchmark::State& state, TMain*& editor) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    editor = Editor(w, h, int(state.range(2)));
    if (!editor || editor->Document.Stack().GetLayer(0)->Width() != w) {
        state.SkipWithError("the canvas did not reach the asked size");
        return false;
    }
    return true;
}

// The dense composite of a width x height canvas, reported beside the figure.
void ReportAgainstComposite(benchmark::State& state, const char* name, double microseconds,
                            int width, int height) {
    const double composite = DenseCompositeMicroseconds(width, height);
    state.counters[name] = microseconds;
    state.counters["dense_composite_us"] = composite;
    state.counters["ratio"] = microseconds / composite;
}

// Arguments: canvas width, height, number of visible layers.
void StrokeBench(benchmark::State& state, std::uint8_t tool) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    TLayerStack stack;
    stack.Frame().Resize(w, h);
    if (stack.Frame().Width() != w || stack.Frame().Height() != h) {
        state.SkipWithError("the canvas did not reach the asked size");
        return;
    }
    PaintBands(stack, w, h, int(state.range(2)));
    TStrokeHost host;
    TToolEngine engine;
    std::vector<double> moves;
    for (auto _ : state) {
        engine.Press(stack, host, tool, {100, 100});
        TPoint point;
        for (int i = 1; i <= Moves; ++i) {
            point = {100 + 8 * i, 100 + 4 * i};
            moves.push_back(MicrosecondsOf([&] { engine.Move(stack, host, point); }));
        }
        engine.Release(stack, host, point);
    }
    ReportAgainstComposite(state, "move_us", Median(moves), w, h);
}

void BM_BrushStrokePerMove(benchmark::State& state) {
    StrokeBench(state, tkBrush);
}
BENCHMARK(BM_BrushStrokePerMove)
    ->Args({1920, 1080, 8})
    ->Args({3840, 2160, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RectangleDragPerMove(benchmark::State& state) {
    StrokeBench(state, tkRectangle);
}
BENCHMARK(BM_RectangleDragPerMove)
    ->Args({1920, 1080, 8})
    ->Args({3840, 2160, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A free-form selection drawn as one long outline: the time of a move near the start of
// the outline against a move near its 2,000th point. Each window is the median of 50
// consecutive moves over several gestures.
void BM_LassoMoveAtLength(benchmark::State& state) {
    TMain* editor = nullptr;
    if (!PrepareEditor(state, editor))
        return;
    TMain& main = *editor;
    main.PenBtnClick(main.SpeedButton6);
    constexpr int Points = 2000;
    constexpr int Window = 50;
    std::vector<double> early;
    std::vector<double> late;
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    for (auto _ : state) {
        main.ImageMouseDown(editor->LayerList, mbLeft, Qt::NoModifier, w / 2, h / 2);
        // Short steps that wrap at the canvas's edges.
        for (int i = 1; i <= Points; ++i) {
            const int x = 10 + (i * 7) % (w - 20);
            const int y = 10 + (i * 13) % (h - 20);
            const double us = MicrosecondsOf(
                [&] { main.ImageMouseMove(editor->LayerList, Qt::NoModifier, x, y); });
            if (i > 10 && i <= 10 + Window)
                early.push_back(us);
            if (i > Points - Window)
                late.push_back(us);
        }
        // The release lifts the outline; the piece goes, so every gesture starts alike.
        main.ImageMouseUp(editor->LayerList, mbLeft, Qt::NoModifier, 0, 0);
        editor->Document.DiscardSelection();
    }
    state.counters["move_at_10_us"] = Median(early);
    state.counters["move_at_2000_us"] = Median(late);
    state.counters["ratio"] = Median(late) / Median(early);
}
BENCHMARK(BM_LassoMoveAtLength)
    ->Args({1920, 1080, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// One step of a window being dragged larger or smaller by 8 pixels each way: every layer
// changes size and the picture is composed again.
void BM_WindowResizeStep(benchmark::State& state) {
    TMain* editor = nullptr;
    if (!PrepareEditor(state, editor))
        return;
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    std::vector<double> steps;
    int step = 0;
    for (auto _ : state) {
        const int d = (step++ % 2 == 0) ? 8 : 0;
        steps.push_back(MicrosecondsOf([&] { SizeCanvas(*editor, w - d, h - d); }));
    }
    SizeCanvas(*editor, w, h);
    ReportAgainstComposite(state, "step_us", Median(steps), w, h);
}
BENCHMARK(BM_WindowResizeStep)
    ->Args({1920, 1080, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
