#include "document/RecoveryFile.h"

#include "document/LayerStack.h"
#include "platform/BmpCodec.h"
#include "platform/ByteOrder.h"
#include "platform/RowStride.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"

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
    // A picture without columns or without rows holds no pixels: it is the empty piece,
    // whichever side a damaged file gave a length.
    if (piece->Bitmap->Width() == 0 || piece->Bitmap->Height() == 0)
        piece->Bitmap->SetSize(0, 0);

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
    state.FixedSize = stack.FixedSize();
    state.ItemIndex = stack.ItemIndex();
    state.Layers.reserve(std::size_t(stack.Count()));
    state.LayerNames.reserve(std::size_t(stack.Count()));
    for (int i = 0; i < stack.Count(); ++i) {
        const TImageLayer& layer = *stack.GetLayer(i);
        state.Layers.push_back({layer.VisibleByte(), layer.Bitmap().Share()});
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
    if (magic != Magic)
        throw EInvalidRecoveryFile();
    const std::uint32_t version = Required([&] { return GetU32(stream); });
    if (version != FirstVersion && version != RecoveryFileVersion)
        throw EInvalidRecoveryFile();

    TRecoveryState state;
    state.FileName = GetString(stream, MaxRecoveryNameBytes);

    std::uint8_t mode = 0;
    Required([&] {
        state.Width = GetI32(stream);
        state.Height = GetI32(stream);
        mode = GetU8(stream);
        state.ItemIndex = GetI32(stream);
        return 0;
    });
    const bool modeKnown =
        mode == ModeFollowsWindow || (mode == ModeFixed && version != FirstVersion);
    if (state.Width < 0 || state.Height < 0 || state.Width > MaxBitmapSide ||
        state.Height > MaxBitmapSide ||
        std::int64_t(state.Width) * state.Height > MaxBitmapPixels || !modeKnown)
        throw EInvalidRecoveryFile();
    state.FixedSize = mode == ModeFixed;

    state.LayersAt = stream.Position();
    state.Layers = ReadLayerFile(stream, state.Width, state.Height);
    std::uint64_t layerBytes = 0;
    for (const TLayerRecord& layer : state.Layers)
        layerBytes += PictureBytes(layer.Bitmap->Width(), layer.Bitmap->Height());
    state.LayerNames.resize(state.Layers.size());
    if (version != FirstVersion)
        for (std::string& name : state.LayerNames)
            name = GetString(stream);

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
