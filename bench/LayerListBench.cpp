// Loading a picture of many one-pixel layers into the shown editor, the layer list's rows
// included, and loading a one-layer picture after it, which takes the rows away again. The
// time per layer stays the same from 256 to 4096 layers when both are linear.

#include "BenchSupport.h"
#include "controls/TCheckListBox.h"
#include "document/LayerStackFile.h"
#include "platform/LayerFile.h"
#include "platform/Stream.h"

#include <benchmark/benchmark.h>

namespace {

// A layer file of count 1 x 1 layers, every other one hidden.
TMemoryStream LayerFileOf(int count) {
    TBitmap pixel;
    pixel.SetSize(1, 1);
    std::vector<TLayerSource> sources(std::size_t(count), TLayerSource{1, &pixel});
    for (std::size_t i = 1; i < sources.size(); i += 2)
        sources[i].Visible = 0;
    TMemoryStream stream;
    WriteLayerFile(stream, sources);
    return stream;
}

// Argument 0: the layer count. Reported in thread CPU time per load, and per layer.
void BM_LoadManyLayers(benchmark::State& state) {
    const int count = int(state.range(0));
    TMain* window = Editor(1280, 720, 1);
    if (window == nullptr) {
        state.SkipWithError("the canvas did not take its size");
        return;
    }
    TLayerStack& document = window->Document.Stack();
    // A fixed size takes the records' own, so the layers stay one pixel.
    document.Frame().SetFixedSize(true);
    TMemoryStream many = LayerFileOf(count);
    TMemoryStream one = LayerFileOf(1);
    std::vector<double> loads;
    std::vector<double> unloads;
    for (auto _ : state) {
        many.SetPosition(0);
        loads.push_back(MicrosecondsOf([&] { LoadFromStream(document, many); }));
        one.SetPosition(0);
        unloads.push_back(MicrosecondsOf([&] { LoadFromStream(document, one); }));
    }
    if (window->LayerListBox->Count() != 1)
        state.SkipWithError("the layer list is out of step with the stack");
    state.counters["load_ms"] = Median(loads) / 1e3;
    state.counters["load_us_per_layer"] = Median(loads) / count;
    state.counters["unload_ms"] = Median(unloads) / 1e3;
    state.counters["unload_us_per_layer"] = Median(unloads) / count;
}
BENCHMARK(BM_LoadManyLayers)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
