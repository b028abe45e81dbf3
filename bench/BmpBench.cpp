// Writing and reading a 1920 x 1080 24-bit picture through a memory stream, beside a plain
// copy of the same number of bytes: the codec should cost at most twice the copy.

#include "platform/Bitmap.h"
#include "platform/BmpCodec.h"
#include "platform/Stream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

void Fill(TBitmap& bitmap) {
    bitmap.SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            bitmap.PutPixel(x, y, RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)));
}

// The bytes of the written file: 54 header bytes and 1080 rows of 5760 bytes.
std::size_t FileBytes() {
    TBitmap bitmap;
    bitmap.SetSize(Width, Height);
    TMemoryStream stream;
    WriteBmp(stream, bitmap);
    return stream.Bytes().size();
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> source(FileBytes(), 0x5A);
    std::vector<std::uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_Memcpy);

// The same copy into a new buffer each time, as a reader must hand a new picture over: the
// least any reader into a fresh bitmap pays, since the plain copy reuses a warm target.
void BM_MemcpyToNewBuffer(benchmark::State& state) {
    const std::vector<std::uint8_t> source(FileBytes(), 0x5A);
    std::vector<std::uint8_t> previous;
    for (auto _ : state) {
        std::vector<std::uint8_t> target;
        target.reserve(source.size());
        target.insert(target.end(), source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
        previous.swap(target);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_MemcpyToNewBuffer);

// The stream is rewound, not recreated, so its buffer is reused as a file's would be.
void BM_WriteBmp(benchmark::State& state) {
    TBitmap bitmap;
    Fill(bitmap);
    TMemoryStream stream;
    for (auto _ : state) {
        stream.SetPosition(0);
        WriteBmp(stream, bitmap);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.Size());
}
BENCHMARK(BM_WriteBmp);

void BM_ReadBmp(benchmark::State& state) {
    TBitmap bitmap;
    Fill(bitmap);
    TMemoryStream stream;
    WriteBmp(stream, bitmap);
    TBitmap target;
    for (auto _ : state) {
        stream.SetPosition(0);
        ReadBmp(stream, target);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.Size());
}
BENCHMARK(BM_ReadBmp);

} // namespace
