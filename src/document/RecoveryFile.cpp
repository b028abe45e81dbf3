#include "document/RecoveryFile.h"

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "platform/BmpCodec.h"
#include "platform/ByteOrder.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr std::array<std::uint8_t, 4> Magic{'T', 'S', 'R', 'V'};
// The first version: no layer names, and the picture always follows the window.
constexpr std::uint32_t FirstVersion = 1;
constexpr std::uint8_t ModeFollowsWindow = 0;
constexpr std::uint8_t ModeFixed = 1;
constexpr std::size_t PointBytes = 8;

void PutU32(TStream& stream, std::uint32_t value) {
    std::uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.WriteBuffer(bytes, sizeof bytes);
}

void PutI32(TStream& stream, std::int32_t value) {
    PutU32(stream, std::uint32_t(value));
}

std::uint32_t GetU32(TStream& stream) {
    std::uint8_t bytes[4];
    stream.ReadBuffer(bytes, sizeof bytes);
    return GetLE32(bytes);
}

std::int32_t GetI32(TStream& stream) {
    return std::int32_t(GetU32(stream));
}

std::uint8_t GetU8(TStream& stream) {
    std::uint8_t byte = 0;
    stream.ReadBuffer(&byte, 1);
    return byte;
}

// A short read inside the file is damage of the recovery file, not a stream fault.
template <class Read> auto Required(Read read) {
    try {
        return read();
    } catch (const EReadError&) {
        throw EInvalidRecoveryFile();
    }
}

// A u32 length, then that many bytes, which the stream must hold.
std::string GetString(TStream& stream,
                      std::uint32_t limit = std::numeric_limits<std::uint32_t>::max()) {
    const std::uint32_t bytes = Required([&] { return GetU32(stream); });
    if (bytes > limit || bytes > std::uint64_t(stream.Remaining()))
        throw EInvalidRecoveryFile();
    std::string text(bytes, '\0');
    stream.ReadBuffer(text.data(), bytes);
    return text;
}

void PutString(TStream& stream, const std::string& text) {
    PutU32(stream, std::uint32_t(text.size()));
    stream.WriteBuffer(text.data(), text.size());
}

// Moves past count bytes that the stream must hold.
void SkipBytes(TStream& stream, std::uint64_t count) {
    if (count > std::uint64_t(stream.Remaining()))
        throw EInvalidRecoveryFile();
    stream.SetPosition(stream.Position() + std::int64_t(count));
}

// A picture without columns or without rows holds no pixels, whichever side gave a length.
TBmpExtent Normalized(TBmpExtent extent) {
    if (extent.Width == 0 || extent.Height == 0)
        extent.Width = extent.Height = 0;
    return extent;
}

// The headers of a BMP that must hold every one of its pixels, the stream left after it.
TBmpExtent SkipWholeBmp(TStream& stream) {
    const TBmpExtent extent = Required([&] { return SkipBmp(stream); });
    if (!extent.Complete)
        throw EInvalidRecoveryFile();
    return Normalized(extent);
}

// One pass over the file from the magic to its end. Without into it only checks, moving past
// pixels, names and points; with into it also decodes them, once a first pass has found the
// whole file sound and within the budget.
TRecoverySummary Parse(TStream& stream, TRecoveryState* into) {
    std::array<std::uint8_t, Magic.size()> magic{};
    stream.Read(magic.data(), magic.size());
    if (magic != Magic)
        throw EInvalidRecoveryFile();
    const std::uint32_t version = Required([&] { return GetU32(stream); });
    if (version != FirstVersion && version != RecoveryFileVersion)
        throw EInvalidRecoveryFile();

    TRecoverySummary summary;
    summary.FileName = GetString(stream, MaxRecoveryNameBytes);
    std::uint8_t mode = 0;
    int itemIndex = 0;
    Required([&] {
        summary.Width = GetI32(stream);
        summary.Height = GetI32(stream);
        mode = GetU8(stream);
        itemIndex = GetI32(stream);
        return 0;
    });
    const int width = summary.Width;
    const int height = summary.Height;
    const bool modeKnown =
        mode == ModeFollowsWindow || (mode == ModeFixed && version != FirstVersion);
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide ||
        std::int64_t(width) * height > MaxBitmapPixels || !modeKnown)
        throw EInvalidRecoveryFile();
    if (into) {
        into->FileName = summary.FileName;
        into->Width = width;
        into->Height = height;
        into->FixedSize = mode == ModeFixed;
        into->ItemIndex = itemIndex;
    }

    // The layers: the count is checked before anything is read for it, and every layer must
    // hold the whole picture, so a small file cannot ask for large layers.
    const std::int32_t count = Required([&] { return GetI32(stream); });
    if (count < 0)
        throw EInvalidLayerFile();
    if (count > MaxLayerCount)
        throw EInvalidRecoveryFile();
    summary.Layers = count;
    const TBmpExtent pictureSize = Normalized({width, height});
    if (into)
        into->Layers.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t visible = Required([&] { return GetU8(stream); });
        const std::int64_t at = stream.Position();
        const TBmpExtent extent = SkipWholeBmp(stream);
        if (extent.Width != pictureSize.Width || extent.Height != pictureSize.Height)
            throw EInvalidRecoveryFile();
        if (into) {
            stream.SetPosition(at);
            TLayerRecord layer{visible, std::make_unique<TBitmap>()};
            ReadBmpInto(stream, *layer.Bitmap, width, height);
            into->Layers.push_back(std::move(layer));
        }
    }
    // The stack's work layer beside them.
    summary.Bytes =
        (std::uint64_t(count) + 1) * LayerBytes(std::uint64_t(width), std::uint64_t(height));

    if (into)
        into->LayerNames.resize(std::size_t(count));
    if (version != FirstVersion) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (into) {
                into->LayerNames[std::size_t(i)] = GetString(stream);
                summary.Bytes += into->LayerNames[std::size_t(i)].size();
            } else {
                const std::uint32_t bytes = Required([&] { return GetU32(stream); });
                SkipBytes(stream, bytes);
                summary.Bytes += bytes;
            }
        }
    }

    switch (Required([&] { return GetU8(stream); })) {
    case 0:
        break;
    case 1: {
        summary.HasPiece = true;
        const std::int32_t left = Required([&] { return GetI32(stream); });
        const std::int32_t top = Required([&] { return GetI32(stream); });
        if (left < -MaxPieceMargin || left > width + MaxPieceMargin || top < -MaxPieceMargin ||
            top > height + MaxPieceMargin)
            throw EInvalidRecoveryFile();
        const std::int64_t at = stream.Position();
        const TBmpExtent extent = SkipWholeBmp(stream);
        CheckBitmapSize(extent.Width, extent.Height);
        const std::uint32_t points = Required([&] { return GetU32(stream); });
        if (points > MaxOutlinePoints ||
            std::uint64_t(points) * PointBytes > std::uint64_t(stream.Remaining()))
            throw EInvalidRecoveryFile();
        // The piece's picture and the copy the lift makes of it; the outline as read, as the
        // piece keeps it and as its cut-out copies it.
        summary.Bytes += 2 * LayerBytes(std::uint64_t(extent.Width), std::uint64_t(extent.Height)) +
                         3 * std::uint64_t(points) * sizeof(TPoint);
        std::unique_ptr<TRecoveryPiece> piece;
        if (into) {
            piece = std::make_unique<TRecoveryPiece>();
            piece->Left = left;
            piece->Top = top;
            const std::int64_t outlineAt = stream.Position();
            stream.SetPosition(at);
            piece->Bitmap = std::make_unique<TBitmap>();
            piece->Bitmap->LoadFromStream(stream);
            if (piece->Bitmap->Width() == 0 || piece->Bitmap->Height() == 0)
                piece->Bitmap->SetSize(0, 0);
            stream.SetPosition(outlineAt);
            piece->Points.reserve(points);
        }
        // Every point lies within the piece's picture, as the lift that made it leaves it.
        for (std::uint32_t i = 0; i < points; ++i) {
            const TPoint point{GetI32(stream), GetI32(stream)};
            if (point.X < 0 || point.X >= extent.Width || point.Y < 0 || point.Y >= extent.Height)
                throw EInvalidRecoveryFile();
            if (piece)
                piece->Points.push_back(point);
        }
        if (into)
            into->Piece = std::move(piece);
        break;
    }
    default:
        throw EInvalidRecoveryFile();
    }
    if (stream.Remaining() != 0)
        throw EInvalidRecoveryFile();
    return summary;
}

} // namespace

TRecoveryState SnapshotDocument(const TLayerStack& stack) {
    TRecoveryState state;
    const TRect picture = stack.PictureRect();
    state.Width = int(picture.Width());
    state.Height = int(picture.Height());
    state.FixedSize = stack.Frame().FixedSize();
    state.ItemIndex = stack.ItemIndex();
    state.Layers.reserve(std::size_t(stack.Count()));
    state.LayerNames.reserve(std::size_t(stack.Count()));
    for (int i = 0; i < stack.Count(); ++i) {
        const TImageLayer& layer = *stack.GetLayer(i);
        state.Layers.push_back({layer.VisibleByte(), nullptr, layer.Surface().Share()});
        state.LayerNames.push_back(layer.Name());
    }
    return state;
}

void WriteRecoveryFile(TStream& stream, TRecoveryState& state) {
    stream.WriteBuffer(Magic.data(), Magic.size());
    PutU32(stream, RecoveryFileVersion);
    PutString(stream, state.FileName);
    PutI32(stream, state.Width);
    PutI32(stream, state.Height);
    const std::uint8_t mode = state.FixedSize ? ModeFixed : ModeFollowsWindow;
    stream.WriteBuffer(&mode, 1);
    PutI32(stream, state.ItemIndex);

    // The layer file's form, one layer at a time.
    PutU32(stream, std::uint32_t(state.Layers.size()));
    for (TLayerRecord& layer : state.Layers) {
        stream.WriteBuffer(&layer.Visible, 1);
        if (!layer.Bitmap && layer.Tiles) {
            // The file keeps whole 24-bit pictures: one layer at a time is made one.
            layer.Bitmap = std::make_unique<TBitmap>();
            layer.Bitmap->SetPixelFormat(pf24bit);
            layer.Bitmap->SetSize(layer.Tiles->Width(), layer.Tiles->Height());
            layer.Tiles->CopyTo(*layer.Bitmap, 0, 0, layer.Tiles->BoundsRect());
            layer.Tiles.reset();
        }
        layer.Bitmap->SaveToStream(stream);
        layer.Bitmap.reset();
    }
    const std::string unnamed;
    for (std::size_t i = 0; i < state.Layers.size(); ++i)
        PutString(stream, i < state.LayerNames.size() ? state.LayerNames[i] : unnamed);

    const std::uint8_t hasPiece = state.Piece ? 1 : 0;
    stream.WriteBuffer(&hasPiece, 1);
    if (!state.Piece)
        return;
    const TRecoveryPiece& piece = *state.Piece;
    PutI32(stream, std::clamp(piece.Left, -MaxPieceMargin, state.Width + MaxPieceMargin));
    PutI32(stream, std::clamp(piece.Top, -MaxPieceMargin, state.Height + MaxPieceMargin));
    piece.Bitmap->SaveToStream(stream);
    // The piece's picture already holds only what the outline encloses.
    if (piece.Points.size() > MaxOutlinePoints) {
        PutU32(stream, 0);
        return;
    }
    PutU32(stream, std::uint32_t(piece.Points.size()));
    for (const TPoint& point : piece.Points) {
        PutI32(stream, point.X);
        PutI32(stream, point.Y);
    }
}

TRecoverySummary ScanRecoveryFile(TStream& stream) {
    return Parse(stream, nullptr);
}

TRecoveryState ReadRecoveryFile(TStream& stream) {
    const std::int64_t start = stream.Position();
    if (ScanRecoveryFile(stream).Bytes > MemoryBudget())
        throw EOutOfMemory();
    stream.SetPosition(start);
    TRecoveryState state;
    Parse(stream, &state);
    return state;
}

void RestoreDocument(TLayerStack& stack, TRecoveryState& state) {
    TLoadedLayers loaded;
    loaded.Width = state.Width;
    loaded.Height = state.Height;
    loaded.Layers.reserve(state.Layers.size());
    for (TLayerRecord& record : state.Layers) {
        auto layer = std::make_unique<TImageLayer>(std::move(record.Bitmap));
        layer->SetVisible(record.Visible);
        loaded.Layers.push_back(std::move(layer));
    }
    state.Layers.clear();
    // A fixed picture without layers takes the file's size from a new picture first; one the
    // stack cannot make keeps the size it has.
    if (state.FixedSize && loaded.Layers.empty())
        stack.Frame().NewPicture(state.Width, state.Height);
    stack.LoadPicture(std::move(loaded));
    stack.Frame().SetFixedSize(state.FixedSize);
    stack.SetLayerNames(std::move(state.LayerNames));
    stack.SetItemIndex(state.ItemIndex);
}
