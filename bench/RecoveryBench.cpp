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
#include <fcntl.h>
#include <unistd.h>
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
                        [&snapshot](TStream& stream) { WriteTiledRecoveryFile(stream, snapshot); });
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

// A whole write, a drawing of 20 x 20 pixels on one layer, then the write of what changed as
// the window's guard makes it: appended, made durable before its commit record and after.
void BM_RecoveryAppend(benchmark::State& state) {
    const int W = 3840;
    const int H = 2160;
    TLayerStack stack;
    PrepareStack(stack, TStackContent::Dense, W, H);
    const QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("work.tsr")).toStdString();
    TTileCanvas& canvas = stack.GetLayer(StackLayers / 2)->GetCanvas();
    std::vector<double> wholes, appends;
    std::uint64_t wholeBytes = 0, appendBytes = 0;
    int step = 0;
    for (auto _ : state) {
        const TRecoveryState before = SnapshotDocument(stack);
        wholes.push_back(MicrosecondsOf([&] {
            ReplaceFile(file, false, [&](TStream& stream) {
                WriteTiledRecoveryFile(stream, before);
                wholeBytes = std::uint64_t(stream.Position());
            });
        }));
        canvas.Brush.SetColor(RGB(250, 120, std::uint8_t(30 + step++)));
        canvas.FillRect({100, 100, 120, 120});
        const TRecoveryState after = SnapshotDocument(stack);
        appends.push_back(MicrosecondsOf([&] {
            const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
            TFileStream stream(fd, file);
            close(fd);
            stream.SetPosition(stream.Size());
            AppendRecoveryChanges(stream, before, after, [&stream] { stream.Flush(); });
            stream.Flush();
            appendBytes = std::uint64_t(stream.Position()) - wholeBytes;
            stream.Close();
        }));
    }
    state.counters["whole_write_us"] = Median(wholes);
    state.counters["append_us"] = Median(appends);
    state.counters["whole_bytes"] = double(wholeBytes);
    state.counters["append_bytes"] = double(appendBytes);
    state.counters["append_time_ratio"] = Median(appends) / Median(wholes);
    state.counters["append_bytes_ratio"] = double(appendBytes) / double(wholeBytes);
}
BENCHMARK(BM_RecoveryAppend)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
