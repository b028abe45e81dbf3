// The layer file against plain file I/O of the same bytes: 16 layers of 1920 x 1080.
// Saving flushes the new file to the disk before it replaces the old one, so the plain
// write is measured both without and with that flush.

#include "pictures/LayeredFile.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/LayerFile.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"
#include "views/ImageLayerList.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int LayerCount = 16;
constexpr int Width = 1920;
constexpr int Height = 1080;

// The benchmarks run one after another in one process and each removes its own files at the end.
// The names are fixed, so two runs at once on one machine would share them.
std::string BenchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// The layers' pixels: a pattern, so nothing is uniform by accident.
const std::vector<std::unique_ptr<TBitmap>>& Layers() {
    // The lambda runs once, at the first call; every later call returns the same bitmaps, which
    // live until the program exits.
    static const std::vector<std::unique_ptr<TBitmap>> layers = [] {
        std::vector<std::unique_ptr<TBitmap>> made;
        for (int i = 0; i < LayerCount; ++i) {
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->SetSize(Width, Height);
            for (int y = 0; y < Height; ++y) {
                std::uint8_t* row = bitmap->ScanLine(y);
                // Runs over the whole stride, byte by byte. The cast keeps the low eight bits: x =
                // 40 in row 0 of layer 0 gives 280, stored as 24.
                for (std::size_t x = 0; x < bitmap->Stride(); ++x)
                    row[x] = std::uint8_t(x * 7 + y * 3 + i);
            }
            made.push_back(std::move(bitmap));
        }
        return made;
    }();
    return layers;
}

// The sources hold plain pointers into the static bitmaps of Layers(), which keeps ownership.
// Calling this before a timed loop also gets the pixels made outside the timing.
std::vector<TLayerSource> Sources() {
    std::vector<TLayerSource> sources;
    for (const auto& layer : Layers())
        sources.push_back({1, layer.get()});
    return sources;
}

// Finds the size by writing the whole file into memory, again at each call, so callers keep it out
// of their timed loops.
std::size_t FileBytes() {
    TMemoryStream stream;
    const std::vector<TLayerSource> sources = Sources();
    WriteLayerFile(stream, sources);
    return std::size_t(stream.Size());
}

void SaveLayerFile(benchmark::State& state) {
    const std::string path = BenchPath("tessaro_bench.ilf");
    const std::vector<TLayerSource> sources = Sources();
    for (auto _ : state)
        ReplaceFile(path, true, [&sources](TStream& stream) { WriteLayerFile(stream, sources); });
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileBytes()));
    std::remove(path.c_str());
    // Removing a name that does not exist only returns an error, which is ignored here.
    std::remove((path + "~").c_str());
}
// Real time, because a thread waiting for the disk uses hardly any CPU time, and the byte rate
// would come out far too high.
BENCHMARK(SaveLayerFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainWrite(benchmark::State& state, bool sync) {
    const std::string path = BenchPath("tessaro_bench.raw");
    const std::vector<char> bytes(FileBytes(), 'x');
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Hands stdio's buffer to the kernel first; fsync flushes only what the kernel already
        // has.
        std::fflush(file);
        if (sync)
            fsync(fileno(file));
        std::fclose(file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    std::remove(path.c_str());
}
// The last argument is passed on as sync, so one function yields both runs.
BENCHMARK_CAPTURE(PlainWrite, NoSync, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PlainWrite, Sync, true)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadLayerFile(benchmark::State& state) {
    const std::string path = BenchPath("tessaro_bench_load.ilf");
    const std::vector<TLayerSource> sources = Sources();
    ReplaceFile(path, false, [&sources](TStream& stream) { WriteLayerFile(stream, sources); });
    for (auto _ : state) {
        // Opened anew in each round, so every read starts at the first byte and the cost of
        // opening counts, as it does in PlainRead.
        TFileStream stream(path, fmOpenRead);
        benchmark::DoNotOptimize(ReadLayerFile(stream, Width, Height));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileBytes()));
    std::remove(path.c_str());
}
BENCHMARK(LoadLayerFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainRead(benchmark::State& state) {
    const std::string path = BenchPath("tessaro_bench_read.raw");
    std::vector<char> bytes(FileBytes(), 'x');
    {
        // Written and closed before the loop, so no bytes are left in a stdio buffer when the
        // reads start.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    for (auto _ : state) {
        // A new buffer each round: its allocation and zero fill are part of the time.
        std::vector<char> read(bytes.size());
        std::FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(read.data(), 1, read.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    std::remove(path.c_str());
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole load of the stack control: reading, making the layers, one repaint.
void StackLoadFromFile(benchmark::State& state) {
    const std::string path = BenchPath("tessaro_bench_stack.ilf");
    const std::vector<TLayerSource> sources = Sources();
    ReplaceFile(path, false, [&sources](TStream& stream) { WriteLayerFile(stream, sources); });
    TDocument document;
    // Declared after the document it refers to, so it is destroyed first.
    TImageLayerList stack(document);
    stack.resize(Width, Height);
    stack.show();
    for (auto _ : state)
        LoadLayered(QString::fromStdString(path), document.Stack());
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileBytes()));
    std::remove(path.c_str());
}
BENCHMARK(StackLoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 240 KB file of 4,096 one-pixel records, the most a file may name, asks for a 3840 x 2160
// layer each, far past the machine's memory budget: the time until the load refuses it,
// from the headers alone.
void RefuseManyTinyRecords(benchmark::State& state) {
    const std::string path = BenchPath("tessaro_bench_tiny.ilf");
    TBitmap pixel;
    pixel.SetSize(1, 1);
    ReplaceFile(path, false, [&pixel](TStream& stream) {
        // Every record points at the same one-pixel bitmap, so building the file takes little
        // memory.
        const std::vector<TLayerSource> records(MaxLayerCount, TLayerSource{1, &pixel});
        WriteLayerFile(stream, records);
    });
    for (auto _ : state) {
        TFileStream stream(path, fmOpenRead);
        // The exception is the expected outcome; a load that returns normally marks the run as
        // failed. An exception of an unrelated type is not caught here.
        try {
            // At 3 bytes a pixel one such layer takes 24,883,200 bytes, and 4,096 of them about
            // 102 GB.
            ReadLayerFile(stream, 3840, 2160);
            state.SkipWithError("the file was not refused");
        } catch (const EOutOfMemory&) {
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(RefuseManyTinyRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
