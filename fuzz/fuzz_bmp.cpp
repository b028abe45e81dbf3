// Reads the input as a stream of BMP pictures back to back, as a layer file holds them. Each
// picture's headers are read first, as the editor does before an import: a picture within
// the budget is read whole and must survive a write and a second read with the same pixels;
// a larger one is read into a small target, as a layer file's record is, and must cost no
// more than that. Both reads must end where skipping the picture ends.

#include "platform/Bitmap.h"
#include "platform/BmpCodec.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A few header bytes may declare up to 2^28 pixels (1 GiB): only pictures up to this many
// are read whole, so a read that allocates more than its picture needs stands out under
// the fuzzer's allocation limit.
constexpr std::int64_t MaxWholePixels = std::int64_t(1) << 22;
// The small target larger pictures are read into.
constexpr int TargetSide = 16;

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
            const TBmpExtent extent = SkipBmp(stream);
            const std::int64_t after = stream.Position();
            // Every picture read from a non-empty rest consumes at least its headers.
            if (after <= before && before < stream.Size())
                std::abort();
            stream.SetPosition(before);
            TBitmap picture;
            if (std::int64_t(extent.Width) * extent.Height <= MaxWholePixels) {
                ReadBmp(stream, picture);
                if (picture.Width() != extent.Width || picture.Height() != extent.Height)
                    std::abort();
            } else {
                ReadBmpInto(stream, picture, TargetSide, TargetSide);
            }
            if (stream.Position() != after)
                std::abort();
            RoundTrip(picture);
        } while (stream.Remaining() > 0);
    } catch (const EPlatformError&) {
    }
    return 0;
}
