// Drives the recovery file reader with arbitrary bytes, of every version. Whatever it accepts
// must be written and read back to the same document: name, size and its mode, index, layers
// with their names, and piece; in the version of its layers' pictures when they come as
// pictures, and always by tiles, whole and then appended as changes, word for word. Then it is
// restored as the window restores it, without the window: the layers into a document, the piece
// lifted as a floating piece where it was, and dropped onto the current layer as the next click
// would.

#include "FuzzBudget.h"
#include "document/FloatingPiece.h"
#include "document/LayerStack.h"
#include "document/RecoveryFile.h"
#include "platform/ByteOrder.h"
#include "platform/Stream.h"
#include "platform/TileSurface.h"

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

bool SameWords(const TTileSurface& a, const TTileSurface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (GetLE32(a.Read(x, y).Data) != GetLE32(b.Read(x, y).Data))
                return false;
    return true;
}

// A layer's opacity and mode, plain for a version that keeps neither.
std::pair<int, TBlendMode> Look(const TRecoveryState& state, std::size_t i) {
    return {i < state.LayerOpacities.size() ? state.LayerOpacities[i] : 255,
            i < state.LayerModes.size() ? state.LayerModes[i] : TBlendMode::Normal};
}

void SameDocument(const TRecoveryState& a, const TRecoveryState& b) {
    for (std::size_t i = 0; i < a.Layers.size(); ++i)
        if (Look(a, i) != Look(b, i))
            std::abort();
    if (a.FileName != b.FileName || a.Width != b.Width || a.Height != b.Height ||
        a.FixedSize != b.FixedSize || a.ItemIndex != b.ItemIndex ||
        a.Layers.size() != b.Layers.size() || a.LayerNames != b.LayerNames || !a.Piece != !b.Piece)
        std::abort();
    if (a.Piece &&
        (a.Piece->Left != b.Piece->Left || a.Piece->Top != b.Piece->Top ||
         a.Piece->Points != b.Piece->Points || !SamePixels(*a.Piece->Bitmap, *b.Piece->Bitmap)))
        std::abort();
}

// Written by tiles whole from one reading, then the other appended as changes against it:
// read back, the second one's layers word for word.
void CheckTiles(TStream& stream) {
    stream.SetPosition(0);
    const TRecoveryState first = ReadRecoveryFile(stream);
    stream.SetPosition(0);
    const TRecoveryState second = ReadRecoveryFile(stream);
    TMemoryStream file;
    WriteTiledRecoveryFile(file, first);
    file.SetPosition(0);
    const TRecoveryState whole = ReadRecoveryFile(file);
    file.SetPosition(file.Size());
    AppendRecoveryChanges(file, first, second);
    file.SetPosition(0);
    const TRecoveryState appended = ReadRecoveryFile(file);
    for (const TRecoveryState* again : {&whole, &appended}) {
        SameDocument(*again, second);
        for (std::size_t i = 0; i < second.Layers.size(); ++i) {
            const TLayerRecord& layer = second.Layers[i];
            std::unique_ptr<TTileSurface> made;
            if (!layer.Tiles) {
                made =
                    std::make_unique<TTileSurface>(layer.Bitmap->Width(), layer.Bitmap->Height());
                made->CopyFrom(0, 0, *layer.Bitmap, layer.Bitmap->BoundsRect());
            }
            if (again->Layers[i].Visible != layer.Visible ||
                !SameWords(*again->Layers[i].Tiles, layer.Tiles ? *layer.Tiles : *made))
                std::abort();
        }
    }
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

    CheckTiles(stream);
    // Pictures of the layers only for the versions that keep them so: version 2 keeps no
    // alpha between 0 and 255.
    if (!read.Layers.empty() && read.Layers.front().Tiles) {
        Restore(read);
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
