#pragma once
// What every OpenRaster fuzz target asks of a read: a refusal with the reader's own errors,
// or a picture of the declared size with at least one layer; either way Qt's process-wide
// image allocation limit as it was.

#include "pictures/OpenRasterFile.h"

#include <QByteArray>
#include <QImageReader>
#include <cstdlib>

// Qt keeps per-thread data for the threads that decode layers through it, and for its own
// pool's threads that large pictures are converted on; without an application object, what
// is still held at the exit is not freed. Those few hundred bytes are Qt's, once a thread.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\n";
}

inline void CheckOpenRasterRead(const QByteArray& bytes) {
    const int limit = QImageReader::allocationLimit();
    try {
        const TLoadedLayers picture = ReadOpenRaster(bytes);
        if (picture.Layers.empty())
            std::abort();
        for (const auto& layer : picture.Layers)
            if (layer->Width() != picture.Width || layer->Height() != picture.Height)
                std::abort();
    } catch (const EPlatformError&) {
    }
    if (QImageReader::allocationLimit() != limit)
        std::abort();
}
