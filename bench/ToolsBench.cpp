// The tool engine on a full-HD stack of 8 visible layers: a 200-move stroke through
// ImageMouseMove with the brush and with the rectangle tool. Every move repaints the whole
// stack once, so the cost per move is set against one full repaint measured in the same run.

#include "BenchSupport.h"
#include "ImageLayerList.h"
#include "TSpeedButton.h"
#include "Tessaro_Main.h"
#include "Tessaro_MainState.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
constexpr int Layers = 8;
constexpr int Moves = 200;
constexpr int Repaints = 30;

double Median(std::vector<double> values) {
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Thread CPU time: the build machine is shared, and waiting for a core is not the move's cost.
double ThreadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

template <typename Action> double MicrosecondsOf(Action&& action) {
    const double start = ThreadMicroseconds();
    action();
    return ThreadMicroseconds() - start;
}

// The shown editor window, grown until its canvas is W x H, with Layers visible layers that
// each hold an opaque band, the current one in the middle of the stack.
TMain& Editor() {
    static const std::unique_ptr<TMain> main = [] {
        BenchApp();
        ResetMainUnitState();
        auto window = std::make_unique<TMain>();
        window->show();
        for (int attempt = 0; attempt < 10 && (LayerList->width() != W || LayerList->height() != H);
             ++attempt) {
            window->resize(window->width() + W - LayerList->width(),
                           window->height() + H - LayerList->height());
            QCoreApplication::processEvents();
        }
        while (LayerList->Count() < Layers)
            LayerList->AddLayer();
        for (int i = 0; i < Layers; ++i) {
            TCanvas& canvas = LayerList->GetLayer(i)->GetCanvas();
            canvas.Brush.SetColor(RGB(std::uint8_t(i * 30), 90, 180));
            canvas.FillRect({0, i * (H / Layers), W, (i + 2) * (H / Layers)});
        }
        LayerList->SetItemIndex(Layers / 2);
        window->UpdateLayerList();
        return window;
    }();
    return *main;
}

void StrokeBench(benchmark::State& state, TSpeedButton* TMain::*tool) {
    TMain& main = Editor();
    if (LayerList->width() != W || LayerList->height() != H ||
        LayerList->GetLayer(0)->Bitmap().Width() != W) {
        state.SkipWithError("the canvas did not reach 1920 x 1080");
        return;
    }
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
    std::vector<double> repaints;
    for (int i = 0; i < Repaints; ++i)
        repaints.push_back(MicrosecondsOf([] { LayerList->Repaint(); }));
    const double move = Median(moves);
    const double repaint = Median(repaints);
    state.counters["move_us"] = move;
    state.counters["repaint_us"] = repaint;
    state.counters["move_per_repaint"] = move / repaint;
}

void BM_BrushStrokePerMove(benchmark::State& state) {
    StrokeBench(state, &TMain::SpeedButton2);
}
BENCHMARK(BM_BrushStrokePerMove)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RectangleDragPerMove(benchmark::State& state) {
    StrokeBench(state, &TMain::SpeedButton3);
}
BENCHMARK(BM_RectangleDragPerMove)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
