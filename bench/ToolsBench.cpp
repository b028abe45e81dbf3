// The tool engine on the shown editor: a 200-move stroke through ImageMouseMove with the
// brush and with the rectangle tool, and window resize steps, each set against one full
// composite of the same stack measured in the same run.

#include "BenchSupport.h"
#include "controls/TSpeedButton.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int Moves = 200;
constexpr int Composites = 20;

// Arguments: canvas width, height, number of visible layers.
bool PrepareEditor(benchmark::State& state, TMain*& editor) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    editor = Editor(w, h, int(state.range(2)));
    if (!editor || LayerList->GetLayer(0)->Bitmap().Width() != w) {
        state.SkipWithError("the canvas did not reach the asked size");
        return false;
    }
    return true;
}

// The median of a full composite of the current stack, reported beside the figure.
void ReportAgainstComposite(benchmark::State& state, const char* name, double microseconds) {
    std::vector<double> composites;
    for (int i = 0; i < Composites; ++i)
        composites.push_back(MicrosecondsOf([] { LayerList->Paint(); }));
    const double composite = Median(composites);
    state.counters[name] = microseconds;
    state.counters["composite_us"] = composite;
    state.counters["ratio"] = microseconds / composite;
}

void StrokeBench(benchmark::State& state, TSpeedButton* TMain::*tool) {
    TMain* editor = nullptr;
    if (!PrepareEditor(state, editor))
        return;
    TMain& main = *editor;
    main.PenBtnClick(main.*tool);
    std::vector<double> moves;
    for (auto _ : state) {
        main.ImageMouseDown(LayerList, mbLeft, Qt::NoModifier, 100, 100);
        int x = 100;
        int y = 100;
        for (int i = 1; i <= Moves; ++i) {
            x = 100 + 8 * i;
            y = 100 + 4 * i;
            moves.push_back(
                MicrosecondsOf([&] { main.ImageMouseMove(LayerList, Qt::NoModifier, x, y); }));
        }
        main.ImageMouseUp(LayerList, mbLeft, Qt::NoModifier, x, y);
    }
    ReportAgainstComposite(state, "move_us", Median(moves));
}

void BM_BrushStrokePerMove(benchmark::State& state) {
    StrokeBench(state, &TMain::SpeedButton2);
}
BENCHMARK(BM_BrushStrokePerMove)
    ->Args({1920, 1080, 8})
    ->Args({3840, 2160, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RectangleDragPerMove(benchmark::State& state) {
    StrokeBench(state, &TMain::SpeedButton3);
}
BENCHMARK(BM_RectangleDragPerMove)
    ->Args({1920, 1080, 8})
    ->Args({3840, 2160, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
    ReportAgainstComposite(state, "step_us", Median(steps));
}
BENCHMARK(BM_WindowResizeStep)
    ->Args({1920, 1080, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
