// Drives the recovery file reader with arbitrary bytes. Whatever it accepts must be written
// and read back to the same document: name, size and its mode, index, layers with their
// names, and piece. Then it is restored as the window restores it, without the window: the
// layers into a document, the piece lifted as a floating piece where it was, and dropped
// onto the current layer as the next click would.

#include "FuzzBudget.h"
#include "document/FloatingPiece.h"
#include "document/LayerStack.h"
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

void Restore(TRecoveryState& state) {
    TLayerStack stack;
    const std::size_t layers = state.Layers.size();
    const std::string name = layers > 0 ? state.LayerNames.back() : std::string();
    try {
        RestoreDocument(stack, state);
    } catch (const EOutOfMemory&) {
        return;
    }
    if (std::size_t(stack.Count()) != layers || stack.Frame().FixedSize() != state.FixedSize ||
        (layers > 0 &&
         (stack.PictureWidth() < state.Width || stack.PictureHeight() < state.Height ||
          stack.GetLayer(int(layers) - 1)->Name() != name)))
        std::abort();
    if (!state.Piece)
        return;

    // The window lifts the piece off its own picture, as an import is lifted.
    TRecoveryPiece& restored = *state.Piece;
    TFloatingPiece piece;
    TCanvas& source = restored.Bitmap->Canvas();
    try {
        if (restored.Points.empty())
            piece.GrabRect(source, restored.Bitmap->BoundsRect(), false);
        else
            piece.GrabPolygon(source, restored.Points, false);
    } catch (const EOutOfMemory&) {
        return;
    }
    piece.MoveTo({restored.Left, restored.Top});
    // The outline lies within the piece's picture, so the lift is never larger than it.
    if (piece.Width() > restored.Bitmap->Width() || piece.Height() > restored.Bitmap->Height())
        std::abort();
    if (TImageLayer* layer = stack.GetLayer(stack.ItemIndex()))
        piece.Drop(stack, *layer, stack.PictureRect(), {});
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

    Restore(read);
    return 0;
}
