// Drives the GIMP palette reader with arbitrary text. Whatever it takes must be written and
// read back to the same palette; whatever it refuses, it refuses with its own error.

#include "platform/PaletteFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPaletteFile palette;
    try {
        palette = ParseGimpPalette(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EInvalidPalette&) {
        return 0;
    }
    if (palette.Colors.empty())
        std::abort();
    for (const TColor color : palette.Colors)
        if (color > 0xFFFFFF)
            std::abort();
    const std::string written = FormatGimpPalette(palette, 14);
    if (!(ParseGimpPalette(written) == palette))
        std::abort();
    return 0;
}
