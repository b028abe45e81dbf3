// OpenRaster saves and opens beside Qt's PNG codec (libpng underneath, at its default
// compression level, as the writer uses it) encoding and decoding the same PNGs on the same
// number of threads, the pool's. The save is set against encoding every PNG the file holds
// (the layers' crops, the merged image, the thumbnail) and the open against decoding the
// layers' PNGs, both from memory; the save also writes, flushes and replaces the file and the
// open reads it and places the pixels.

#include "BenchSupport.h"
#include "OpenRasterContent.h"
#include "pictures/OpenRasterFile.h"
#include "platform/WorkerPool.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include <zip.h>

namespace {

// Every PNG entry of the archive at path, the layers' first (their names begin with "data/").
std::vector<QByteArray> PngEntries(const QString& path, std::size_t& layers) {
    std::vector<QByteArray> pngs;
    int error = 0;
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    layers = 0;
    if (zip == nullptr)
        return pngs;
    std::vector<QByteArray> others;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        const QByteArray name(stat.name);
        if (!name.endsWith(".png"))
            continue;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        (name.startsWith("data/") ? pngs : others).push_back(bytes);
    }
    zip_close(zip);
    layers = pngs.size();
    pngs.insert(pngs.end(), others.begin(), others.end());
    return pngs;
}

// Runs work(i) for i below count on every thread of the pool.
template <typename Work> void OnEveryThread(std::size_t count, Work&& work) {
    std::atomic<std::size_t> next{0};
    TWorkerPool::Shared().Run([&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    });
}

QImage Decoded(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

void SaveAndOpen(benchmark::State& state, TOpenRasterPicture (*make)()) {
    const TOpenRasterPicture picture = make();
    const QString path = QDir::temp().filePath(QStringLiteral("tessaro_bench.ora"));
    double save = 0, encode = 0, open = 0, decode = 0;
    for (auto _ : state) {
        save = ElapsedMicrosecondsOf(
            [&] { WriteOpenRaster(path, picture.Layers, picture.Width, picture.Height); });
        std::size_t layers = 0;
        const std::vector<QByteArray> pngs = PngEntries(path, layers);
        std::vector<QImage> images(pngs.size());
        // The merged image of a large picture passes Qt's default limit on a decoded picture.
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        OnEveryThread(pngs.size(), [&](std::size_t i) { images[i] = Decoded(pngs[i]); });
        std::vector<QByteArray> encoded(images.size());
        encode = ElapsedMicrosecondsOf([&] {
            OnEveryThread(images.size(), [&](std::size_t i) {
                QBuffer buffer(&encoded[i]);
                buffer.open(QIODevice::WriteOnly);
                QImageWriter(&buffer, "png").write(images[i]);
            });
        });
        images.clear();
        QImageReader::setAllocationLimit(limit);
        std::vector<QImage> layerImages(layers);
        decode = ElapsedMicrosecondsOf([&] {
            OnEveryThread(layers, [&](std::size_t i) { layerImages[i] = Decoded(pngs[i]); });
        });
        layerImages.clear();
        open = ElapsedMicrosecondsOf([&] { benchmark::DoNotOptimize(ReadOpenRaster(path)); });
    }
    state.counters["threads"] = double(TWorkerPool::Shared().Threads());
    state.counters["save_s"] = save / 1e6;
    state.counters["png_encode_s"] = encode / 1e6;
    state.counters["save_ratio"] = save / encode;
    state.counters["open_s"] = open / 1e6;
    state.counters["png_decode_s"] = decode / 1e6;
    state.counters["open_ratio"] = open / decode;
    std::remove(path.toLocal8Bit().constData());
    std::remove((path + QStringLiteral("~")).toLocal8Bit().constData());
}
BENCHMARK_CAPTURE(SaveAndOpen, Dense4096x16, DenseOpenRasterPicture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(SaveAndOpen, Sparse8192x16, SparseOpenRasterPicture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
