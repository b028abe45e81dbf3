// Drives the layer file reader with arbitrary bytes. The first two bytes choose the canvas
// size (0 to 15 each), so growing, larger pictures and empty canvases are all reached. Whatever it
// reads must be written and read back to the same records.

#include "FuzzBudget.h"
#include "platform/Errors.h"
#include "platform/LayerFile.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int width = data[0] & 15;
    const int height = data[1] & 15;
    TMemoryStream stream(std::vector<std::uint8_t>(data + 2, data + size));
    std::vector<TLayerRecord> layers;
    try {
        layers = ReadLayerFile(stream, width, height);
    } catch (const EPlatformError&) {
        return 0;
    }

    std::vector<TLayerSource> sources;
    for (const TLayerRecord& layer : layers) {
        if (layer.Bitmap->Width() < width || layer.Bitmap->Height() < height ||
            layer.Bitmap->PixelFormat() != pf24bit)
            std::abort();
        sources.push_back({layer.Visible, layer.Bitmap.get()});
    }
    TMemoryStream written;
    WriteLayerFile(written, sources);
    written.SetPosition(0);
    const std::vector<TLayerRecord> again = ReadLayerFile(written, width, height);
    if (again.size() != layers.size() || written.Remaining() != 0)
        std::abort();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const TBitmap& read = *layers[i].Bitmap;
        const TBitmap& reread = *again[i].Bitmap;
        if (again[i].Visible != layers[i].Visible || reread.Width() != read.Width() ||
            reread.Height() != read.Height())
            std::abort();
        // A picture without columns has rows of no bytes, and no row memory to compare.
        for (int y = 0; read.Width() > 0 && y < read.Height(); ++y)
            if (std::memcmp(reread.ScanLine(y), read.ScanLine(y), std::size_t(read.Width()) * 3) !=
                0)
                std::abort();
    }
    return 0;
}
