// A magic wand click on a 3840 x 2160 layer as the document makes it: the search and the
// selection's undo step, in elapsed time (the search for matching pixels runs on every core),
// beside the dense composite of the same size. The layer is one of the dense stack's layers,
// clicked on one of its runs (argument 0), or a layer of one colour, whose whole area the
// click selects (argument 1); the search joins the area (argument 1 = 0) or takes every
// matching pixel (1).

#include "StackContent.h"
#include "document/Document.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_WandClick(benchmark::State& state) {
    constexpr int W = 3840;
    constexpr int H = 2160;
    TDocument document;
    TLayerStack& stack = document.Stack();
    stack.SetAutoRepaint(false);
    stack.Frame().Resize(W, H);
    TImageLayer& layer = *stack.GetLayer(0);
    if (state.range(0) == 0) {
        StoreLayer(layer, LayerWords(TStackContent::Dense, 0, W, H));
    } else {
        layer.GetCanvas().Brush.SetColor(RGB(40, 90, 200));
        layer.GetCanvas().FillRect({0, 0, W, H});
    }
    const TWandOptions options{32, state.range(1) != 0};
    std::vector<double> clicks;
    for (auto _ : state) {
        clicks.push_back(ElapsedMicrosecondsOf([&] {
            document.Select(document.WandShape({W / 2, H / 2}, options, false),
                            TSelectMode::Replace);
        }));
        document.ForgetMask();
    }
    const double composite = DenseCompositeMicroseconds(W, H);
    state.counters["click_us"] = Median(clicks);
    state.counters["dense_composite_us"] = composite;
    state.counters["ratio"] = Median(clicks) / composite;
}

} // namespace

BENCHMARK(BM_WandClick)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
