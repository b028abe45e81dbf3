// The history of a 100 x 100 brush stroke on a 3840 x 2160 picture of 16 layers: the bytes
// the step keeps, the time of its undo and redo (each composing the changed area) against
// the dense composite (StackContent.h) of the same size, and how many such steps the default budget
// holds.

#include "BenchSupport.h"
#include "StackContent.h"
#include "controls/TSpeedButton.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_BrushStrokeHistory(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    TMain* editor = Editor(w, h, int(state.range(2)));
    if (!editor || editor->Document.Stack().GetLayer(0)->Width() != w) {
        state.SkipWithError("the canvas did not reach the asked size");
        return;
    }
    TMain& main = *editor;
    TLayerStack& document = editor->Document.Stack();
    main.PenBtnClick(main.SpeedButton2);
    main.SetColor(RGB(200, 30, 90));
    std::vector<double> undos;
    std::vector<double> redos;
    std::size_t stepBytes = 0;
    for (auto _ : state) {
        document.History().Clear();
        // A diagonal and back across a 100 x 100 box, as a hand would scribble.
        main.ImageMouseDown(editor->LayerList, mbLeft, Qt::NoModifier, 1000, 1000);
        for (int i = 1; i <= 95; i += 2)
            main.ImageMouseMove(editor->LayerList, Qt::NoModifier, 1000 + i, 1000 + (i * 7) % 95);
        main.ImageMouseUp(editor->LayerList, mbLeft, Qt::NoModifier, 1095, 1095);
        stepBytes = document.History().Bytes();
        undos.push_back(MicrosecondsOf([&] { main.M_UndoClick(nullptr); }));
        redos.push_back(MicrosecondsOf([&] { main.M_RedoClick(nullptr); }));
        main.M_UndoClick(nullptr);
    }
    const double composite = DenseCompositeMicroseconds(w, h);
    // The stroke's box: 100 x 100 pixels of 3 bytes, before and after.
    const double bound = 2.0 * 100 * 100 * 3 * 2;
    state.counters["step_bytes"] = double(stepBytes);
    state.counters["bytes_ratio"] = double(stepBytes) / bound;
    state.counters["undo_us"] = Median(undos);
    state.counters["redo_us"] = Median(redos);
    state.counters["dense_composite_us"] = composite;
    state.counters["undo_ratio"] = Median(undos) / composite;
    state.counters["redo_ratio"] = Median(redos) / composite;
    state.counters["strokes_in_budget"] =
        double(THistory::DefaultBudget()) / double(std::max<std::size_t>(stepBytes, 1));
}
BENCHMARK(BM_BrushStrokeHistory)
    ->Args({3840, 2160, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
