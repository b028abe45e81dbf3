// Drives the OpenRaster reader with arbitrary bytes as a file's content. It must refuse what
// it cannot read with its own errors, within the budget, and whatever it reads must be a
// picture of the declared size with one layer for every name.

#include "FuzzBudget.h"
#include "pictures/OpenRasterFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TOpenRasterPicture picture = ReadOpenRaster(bytes);
        if (picture.Loaded.Layers.empty() || picture.Names.size() != picture.Loaded.Layers.size())
            std::abort();
        for (const auto& layer : picture.Loaded.Layers)
            if (layer->Bitmap().Width() != picture.Loaded.Width ||
                layer->Bitmap().Height() != picture.Loaded.Height)
                std::abort();
    } catch (const EPlatformError&) {
    }
    return 0;
}
