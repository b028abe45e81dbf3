#include "document/RecoveryFile.h"

#include "document/LayerStack.h"
#include "platform/BmpCodec.h"
#include "platform/ByteOrder.h"
#include "platform/RowStride.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

#include <array>

namespace {

constexpr std::array<std::uint8_t, 4> Magic{'T', 'S', 'R', 'V'};
// The only picture mode so far: the picture follows the window's size.
constexpr std::uint8_t ModeFollowsWindow = 0;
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

std::uint64_t PictureBytes(std::int64_t width, std::int64_t height) {
    return RowStride(std::size_t(width), 24) * std::uint64_t(height);
}

void ReadPiece(TStream& stream, TRecoveryState& state, std::uint64_t layerBytes) {
    auto piece = std::make_unique<TRecoveryPiece>();
    piece->Left = Required([&] { return GetI32(stream); });
    piece->Top = Required([&] { return GetI32(stream); });
    // The piece's headers first: it must be whole and fit the budget beside the layers.
    const std::int64_t at = stream.Position();
    const TBmpExtent extent = Required([&] { return SkipBmp(stream); });
    if (!extent.Complete)
        throw EInvalidRecoveryFile();
    CheckBitmapSize(extent.Width, extent.Height);
    if (layerBytes + PictureBytes(extent.Width, extent.Height) > MemoryBudget())
        throw EOutOfMemory();
    stream.SetPosition(at);
    piece->Bitmap = std::make_unique<TBitmap>();
    piece->Bitmap->LoadFromStream(stream);

    const std::uint32_t count = Required([&] { return GetU32(stream); });
    if (std::uint64_t(count) * PointBytes > std::uint64_t(stream.Remaining()))
        throw EInvalidRecoveryFile();
    piece->Points.resize(count);
    for (TPoint& point : piece->Points) {
        point.X = GetI32(stream);
        point.Y = GetI32(stream);
    }
    state.Piece = std::move(piece);
}

} // namespace

TRecoveryState SnapshotDocument(const TLayerStack& stack) {
    TRecoveryState state;
    const TRect picture = stack.PictureRect();
    state.Width = int(picture.Width());
    state.Height = int(picture.Height());
    state.Mode = ModeFollowsWindow;
    state.ItemIndex = stack.ItemIndex();
    state.Layers.reserve(std::size_t(stack.Count()));
    for (int i = 0; i < stack.Count(); ++i) {
        const TImageLayer& layer = *stack.GetLayer(i);
        state.Layers.push_back({layer.VisibleByte(), layer.Bitmap().Share()});
    }
    return state;
}

void WriteRecoveryFile(TStream& stream, TRecoveryState& state) {
    stream.WriteBuffer(Magic.data(), Magic.size());
    PutU32(stream, RecoveryFileVersion);
    PutU32(stream, std::uint32_t(state.FileName.size()));
    stream.WriteBuffer(state.FileName.data(), state.FileName.size());
    PutI32(stream, state.Width);
    PutI32(stream, state.Height);
    stream.WriteBuffer(&state.Mode, 1);
    PutI32(stream, state.ItemIndex);

    // The layer file's form, one layer at a time.
    PutU32(stream, std::uint32_t(state.Layers.size()));
    for (TLayerRecord& layer : state.Layers) {
        stream.WriteBuffer(&layer.Visible, 1);
        layer.Bitmap->SaveToStream(stream);
        layer.Bitmap.reset();
    }

    const std::uint8_t hasPiece = state.Piece ? 1 : 0;
    stream.WriteBuffer(&hasPiece, 1);
    if (!state.Piece)
        return;
    PutI32(stream, state.Piece->Left);
    PutI32(stream, state.Piece->Top);
    state.Piece->Bitmap->SaveToStream(stream);
    PutU32(stream, std::uint32_t(state.Piece->Points.size()));
    for (const TPoint& point : state.Piece->Points) {
        PutI32(stream, point.X);
        PutI32(stream, point.Y);
    }
}

TRecoveryState ReadRecoveryFile(TStream& stream) {
    std::array<std::uint8_t, Magic.size()> magic{};
    stream.Read(magic.data(), magic.size());
    if (magic != Magic || Required([&] { return GetU32(stream); }) != RecoveryFileVersion)
        throw EInvalidRecoveryFile();

    TRecoveryState state;
    const std::uint32_t nameBytes = Required([&] { return GetU32(stream); });
    if (nameBytes > MaxRecoveryNameBytes || nameBytes > std::uint64_t(stream.Remaining()))
        throw EInvalidRecoveryFile();
    state.FileName.resize(nameBytes);
    stream.ReadBuffer(state.FileName.data(), nameBytes);

    Required([&] {
        state.Width = GetI32(stream);
        state.Height = GetI32(stream);
        state.Mode = GetU8(stream);
        state.ItemIndex = GetI32(stream);
        return 0;
    });
    if (state.Width < 0 || state.Height < 0 || state.Width > MaxBitmapSide ||
        state.Height > MaxBitmapSide ||
        std::int64_t(state.Width) * state.Height > MaxBitmapPixels ||
        state.Mode != ModeFollowsWindow)
        throw EInvalidRecoveryFile();

    state.LayersAt = stream.Position();
    state.Layers = ReadLayerFile(stream, state.Width, state.Height);
    std::uint64_t layerBytes = 0;
    for (const TLayerRecord& layer : state.Layers)
        layerBytes += PictureBytes(layer.Bitmap->Width(), layer.Bitmap->Height());

    switch (Required([&] { return GetU8(stream); })) {
    case 0:
        break;
    case 1:
        ReadPiece(stream, state, layerBytes);
        break;
    default:
        throw EInvalidRecoveryFile();
    }
    if (stream.Remaining() != 0)
        throw EInvalidRecoveryFile();
    return state;
}
