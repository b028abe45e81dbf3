// Keeping unsaved work against a crash, on the dense 3840 x 2160 picture of 16 layers
// (StackContent.h): the snapshot the window's thread takes before each recovery write,
// set against the dense composite; the first drawing on a layer while a write still holds
// the snapshot (that layer's pixels are copied then); and the write itself, which runs on
// a worker thread.

#include "StackContent.h"
#include "document/RecoveryFile.h"
#include "platform/FileReplace.h"
#include "platform/Stream.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_RecoverySnapshot(benchmark::State& state) {
    const int W = 3840;
    const int H = 2160;
    TLayerStack stack;
    PrepareStack(stack, TStackContent::Dense, W, H);
    const QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("work.tsr")).toStdString();
    TTileCanvas& canvas = stack.GetLayer(StackLayers / 2)->GetCanvas();
    canvas.Brush.SetColor(RGB(250, 120, 30));
    std::vector<double> snapshots, firstDrawings, writes;
    for (auto _ : state) {
        TRecoveryState snapshot;
        snapshots.push_back(MicrosecondsOf([&] { snapshot = SnapshotDocument(stack); }));
        firstDrawings.push_back(MicrosecondsOf([&] { canvas.FillRect({100, 100, 120, 120}); }));
        writes.push_back(MicrosecondsOf([&] {
            ReplaceFile(file, false,
                        [&snapshot](TStream& stream) { WriteRecoveryFile(stream, snapshot); });
        }));
    }
    const double composite = DenseCompositeMicroseconds(W, H);
    state.counters["snapshot_us"] = Median(snapshots);
    state.counters["first_drawing_us"] = Median(firstDrawings);
    state.counters["write_us"] = Median(writes);
    state.counters["dense_composite_us"] = composite;
    state.counters["snapshot_ratio"] = Median(snapshots) / composite;
    state.counters["first_drawing_ratio"] = Median(firstDrawings) / composite;
}
BENCHMARK(BM_RecoverySnapshot)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
