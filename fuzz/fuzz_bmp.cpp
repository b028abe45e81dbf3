// Reads the input as a stream of BMP pictures back to back, as a layer file holds them, and
// checks that every picture read survives a write and a second read with the same pixels.

#include "platform/Bitmap.h"
#include "platform/BmpCodec.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A few header bytes may declare up to 2^28 black pixels (1 GiB). Reading one is part of the
// test; a round trip of it would hold the picture, the written stream and the copy read
// back at once, beyond the fuzzer's memory limit, along the same code as smaller pictures.
constexpr std::int64_t MaxRoundTripPixels = std::int64_t(1) << 22;

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    const std::size_t rowBytes = std::size_t(a.Width()) * a.BytesPerPixel();
    // Rows of no pixels have no memory to compare.
    for (int y = 0; rowBytes > 0 && y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

void RoundTrip(const TBitmap& picture) {
    if (std::int64_t(picture.Width()) * picture.Height() > MaxRoundTripPixels)
        return;
    TMemoryStream stream;
    WriteBmp(stream, picture);
    stream.SetPosition(0);
    TBitmap again;
    ReadBmp(stream, again);
    const bool empty = picture.Width() == 0 || picture.Height() == 0;
    if (stream.Remaining() != 0 ||
        (empty ? again.Width() != 0 || again.Height() != 0 : !SamePixels(picture, again)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    try {
        do {
            const std::int64_t before = stream.Position();
            TBitmap picture;
            ReadBmp(stream, picture);
            // Every picture read from a non-empty rest consumes at least its headers.
            if (stream.Position() <= before && before < stream.Size())
                std::abort();
            RoundTrip(picture);
        } while (stream.Remaining() > 0);
    } catch (const EPlatformError&) {
    }
    return 0;
}
