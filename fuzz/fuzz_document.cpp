// Drives the layer document's loader with arbitrary bytes at a small canvas. The first two
// bytes choose the canvas size (0 to 15 each). A load either raises and leaves the stack as
// it was, or gives layers whose shown picture is a from-scratch composition and that save
// to bytes that load back to the same stack.

#include "FuzzBudget.h"
#include "document/LayerStack.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    const std::size_t row = std::size_t(a.Width()) * std::size_t(a.BytesPerPixel());
    for (int y = 0; row > 0 && y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), row) != 0)
            return false;
    return true;
}

std::vector<std::uint8_t> Saved(const TLayerStack& stack) {
    TMemoryStream stream;
    stack.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    TLayerStack stack;
    stack.Resize(data[0] & 15, data[1] & 15);
    const std::vector<std::uint8_t> before = Saved(stack);
    TMemoryStream stream(std::vector<std::uint8_t>(data + 2, data + size));
    try {
        stack.LoadFromStream(stream);
    } catch (const EPlatformError&) {
        if (Saved(stack) != before)
            std::abort();
        return 0;
    }

    // The composite covers the whole picture, which may be larger than the canvas.
    const TRect picture = stack.PictureRect();
    TBitmap shown;
    shown.SetPixelFormat(pf32bit);
    shown.SetSize(picture.Right, picture.Bottom);
    shown.Canvas().CopyRect(picture, stack.Canvas(), picture);
    // The picture the load showed is what a from-scratch composition gives.
    stack.PaintBackground(picture);
    stack.DrawLayers(stack.Canvas(), picture, picture);
    if (!SamePixels(shown, stack.Picture()))
        std::abort();

    const std::vector<std::uint8_t> saved = Saved(stack);
    TLayerStack again;
    again.Resize(stack.Width(), stack.Height());
    TMemoryStream reread(saved);
    again.LoadFromStream(reread);
    if (again.Count() != stack.Count() || Saved(again) != saved)
        std::abort();
    return 0;
}
