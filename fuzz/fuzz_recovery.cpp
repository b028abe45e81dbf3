// Drives the recovery file reader with arbitrary bytes. Whatever it accepts must be written
// and read back to the same document: name, size and its mode, index, layers with their
// names, and piece.

#include "FuzzBudget.h"
#include "document/RecoveryFile.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    // A picture without columns has rows of no bytes, and no row memory to compare.
    for (int y = 0; a.Width() > 0 && y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    TRecoveryState read;
    try {
        read = ReadRecoveryFile(stream);
    } catch (const EPlatformError&) {
        return 0;
    }

    // Written from a second reading, as writing lets go of the layers.
    stream.SetPosition(0);
    TRecoveryState written = ReadRecoveryFile(stream);
    TMemoryStream file;
    WriteRecoveryFile(file, written);
    file.SetPosition(0);
    const TRecoveryState again = ReadRecoveryFile(file);
    if (again.FileName != read.FileName || again.Width != read.Width ||
        again.Height != read.Height || again.FixedSize != read.FixedSize ||
        again.ItemIndex != read.ItemIndex || again.Layers.size() != read.Layers.size() ||
        again.LayerNames != read.LayerNames || !again.Piece != !read.Piece)
        std::abort();
    for (std::size_t i = 0; i < read.Layers.size(); ++i)
        if (again.Layers[i].Visible != read.Layers[i].Visible ||
            !SamePixels(*again.Layers[i].Bitmap, *read.Layers[i].Bitmap))
            std::abort();
    if (read.Piece &&
        (again.Piece->Left != read.Piece->Left || again.Piece->Top != read.Piece->Top ||
         again.Piece->Points != read.Piece->Points ||
         !SamePixels(*again.Piece->Bitmap, *read.Piece->Bitmap)))
        std::abort();
    return 0;
}
