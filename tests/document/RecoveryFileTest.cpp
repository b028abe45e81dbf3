// The recovery file: a document written and read back whole, a snapshot that later drawing
// leaves alone, and damaged or hostile files refused before they cost memory.

#include "document/RecoveryFile.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "document/LayerStack.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr TColor Crimson = RGB(200, 30, 60);
constexpr TColor Teal = RGB(10, 120, 130);

// Three layers of 7 x 5 with different pixels; the middle one hidden by a byte of 2, which
// a save must write back as it was.
TRecoveryState SampleState(bool withPiece) {
    TRecoveryState state;
    state.FileName = "/home/user/그림 폴더/drawing.ilf";
    state.Width = 7;
    state.Height = 5;
    state.ItemIndex = 1;
    state.Layers.push_back({1, MakeProbe(7, 5)});
    state.Layers.push_back({2, MakePicture(7, 5, Solid(Crimson))});
    state.Layers.push_back(
        {0, MakePicture(7, 5, [](int x, int y) { return (x + y) % 2 ? Teal : clKeyColor; })});
    if (withPiece) {
        auto piece = std::make_unique<TRecoveryPiece>();
        piece->Left = -2;
        piece->Top = 3;
        piece->Bitmap = MakeProbe(4, 3);
        piece->Points = {{0, 0}, {3, 0}, {1, 2}};
        state.Piece = std::move(piece);
    }
    return state;
}

TBytes Written(TRecoveryState state) {
    TMemoryStream stream;
    WriteRecoveryFile(stream, state);
    return stream.Bytes();
}

TRecoveryState Read(const TBytes& bytes) {
    TMemoryStream stream(bytes);
    return ReadRecoveryFile(stream);
}

TEST(RecoveryFile, ReadsBackEveryLayerTheIndexTheNameAndThePiece) {
    for (const bool withPiece : {false, true}) {
        SCOPED_TRACE(withPiece ? "with a piece" : "without a piece");
        const TRecoveryState written = SampleState(withPiece);
        const TRecoveryState read = Read(Written(SampleState(withPiece)));
        EXPECT_EQ(read.FileName, written.FileName);
        EXPECT_EQ(read.Width, 7);
        EXPECT_EQ(read.Height, 5);
        EXPECT_EQ(read.Mode, 0);
        EXPECT_EQ(read.ItemIndex, 1);
        ASSERT_EQ(read.Layers.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(read.Layers[i].Visible, written.Layers[i].Visible);
            EXPECT_TRUE(PixelsAre(*read.Layers[i].Bitmap, *written.Layers[i].Bitmap));
        }
        ASSERT_EQ(read.Piece != nullptr, withPiece);
        if (withPiece) {
            EXPECT_EQ(read.Piece->Left, -2);
            EXPECT_EQ(read.Piece->Top, 3);
            EXPECT_TRUE(PixelsAre(*read.Piece->Bitmap, *written.Piece->Bitmap));
            EXPECT_EQ(read.Piece->Points, written.Piece->Points);
        }
    }
}

// The snapshot copies no pixel, and drawing on the layers afterwards leaves it as taken.
TEST(RecoveryFile, SnapshotKeepsTheLayersAsTheyWereWhenTaken) {
    TLayerStack stack;
    stack.Resize(6, 4);
    stack.AddLayer();
    stack.GetLayer(1)->SetVisible(0);
    stack.SetItemIndex(1);
    stack.GetLayer(0)->GetCanvas().Brush.SetColor(Teal);
    stack.GetLayer(0)->GetCanvas().FillRect({0, 0, 3, 2});

    const TRecoveryState state = SnapshotDocument(stack);
    ASSERT_EQ(state.Layers.size(), 2u);
    EXPECT_TRUE(state.Layers[0].Bitmap->SharesPixels());
    EXPECT_EQ(state.Width, 6);
    EXPECT_EQ(state.Height, 4);
    EXPECT_EQ(state.ItemIndex, 1);
    EXPECT_EQ(state.Layers[1].Visible, 0);

    for (int i = 0; i < 2; ++i) {
        stack.GetLayer(i)->GetCanvas().Brush.SetColor(Crimson);
        stack.GetLayer(i)->GetCanvas().FillRect({0, 0, 6, 4});
    }
    EXPECT_TRUE(PixelsAre(*state.Layers[0].Bitmap,
                          [](int x, int y) { return x < 3 && y < 2 ? Teal : clKeyColor; }));
    EXPECT_TRUE(PixelsAre(*state.Layers[1].Bitmap, clKeyColor));
}

// Each layer's pixels are let go of once written, and its layer no longer shares them.
TEST(RecoveryFile, WritingLetsGoOfEachLayer) {
    TLayerStack stack;
    stack.Resize(6, 4);
    stack.AddLayer();
    TRecoveryState state = SnapshotDocument(stack);
    EXPECT_TRUE(stack.GetLayer(1)->Bitmap().SharesPixels());
    TMemoryStream stream;
    WriteRecoveryFile(stream, state);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(stack.GetLayer(i)->Bitmap().SharesPixels()) << i;
}

// Offsets in a file written from SampleState without a name.
constexpr std::size_t VersionAt = 4;
constexpr std::size_t NameLengthAt = 8;
constexpr std::size_t WidthAt = 12;
constexpr std::size_t HeightAt = 16;
constexpr std::size_t ModeAt = 20;
constexpr std::size_t CountAt = 25;

void Put32(TBytes& bytes, std::size_t at, std::uint32_t value) {
    PutLE32(bytes.data() + at, value);
}

enum class TRefusal { Invalid, InvalidLayers, ReadError, Graphic, Memory };

struct TDamage {
    std::string Name;
    bool WithPiece;
    std::function<void(TBytes&, std::size_t pieceAt)> Apply;
    TRefusal Refusal;
    std::uint64_t Budget = 0;
};

class RecoveryFileDamage : public testing::TestWithParam<TDamage> {};

// pieceAt is the offset of the piece flag: the piece's position, picture and outline follow.
TEST_P(RecoveryFileDamage, IsRefusedWithItsError) {
    const TDamage& damage = GetParam();
    TRecoveryState state = SampleState(damage.WithPiece);
    state.FileName.clear();
    TBytes bytes = Written(std::move(state));
    TRecoveryState plain = SampleState(false);
    plain.FileName.clear();
    const std::size_t pieceAt = Written(std::move(plain)).size() - 1;
    damage.Apply(bytes, pieceAt);
    const TMemoryBudget budget(damage.Budget);
    auto read = [&] { Read(bytes); };
    switch (damage.Refusal) {
    case TRefusal::Invalid:
        EXPECT_THROW(read(), EInvalidRecoveryFile);
        break;
    case TRefusal::InvalidLayers:
        EXPECT_THROW(read(), EInvalidLayerFile);
        break;
    case TRefusal::ReadError:
        EXPECT_THROW(read(), EReadError);
        break;
    case TRefusal::Graphic:
        EXPECT_THROW(read(), EInvalidGraphic);
        break;
    case TRefusal::Memory:
        EXPECT_THROW(read(), EOutOfMemory);
        break;
    }
}

// The piece's picture: 4 x 3, 24 bits, rows of 12 bytes.
constexpr std::size_t PiecePictureBytes = 54 + 12 * 3;

const TDamage Damages[] = {
    {"Empty", false, [](TBytes& b, std::size_t) { b.clear(); }, TRefusal::Invalid},
    {"WrongMagic", false, [](TBytes& b, std::size_t) { b[0] = 'X'; }, TRefusal::Invalid},
    {"NewerVersion", false, [](TBytes& b, std::size_t) { Put32(b, VersionAt, 2); },
     TRefusal::Invalid},
    {"NameBeyondTheFile", false,
     [](TBytes& b, std::size_t) { Put32(b, NameLengthAt, std::uint32_t(b.size())); },
     TRefusal::Invalid},
    {"NameOfFourGigabytes", false, [](TBytes& b, std::size_t) { Put32(b, NameLengthAt, ~0u); },
     TRefusal::Invalid},
    {"NegativeWidth", false, [](TBytes& b, std::size_t) { Put32(b, WidthAt, ~0u); },
     TRefusal::Invalid},
    {"HeightBeyondTheLimit", false,
     [](TBytes& b, std::size_t) { Put32(b, HeightAt, MaxBitmapSide + 1); }, TRefusal::Invalid},
    {"UnknownMode", false, [](TBytes& b, std::size_t) { b[ModeAt] = 1; }, TRefusal::Invalid},
    {"NegativeLayerCount", false, [](TBytes& b, std::size_t) { Put32(b, CountAt, ~0u); },
     TRefusal::InvalidLayers},
    {"MoreLayersThanTheFileHolds", false,
     [](TBytes& b, std::size_t) { Put32(b, CountAt, 1'000'000); }, TRefusal::ReadError},
    // The layer reader keeps what a short last record holds; the piece flag is missing then.
    {"LayerCutShort", false, [](TBytes& b, std::size_t at) { b.resize(at - 10); },
     TRefusal::Invalid},
    {"LayerNoBmp", false, [](TBytes& b, std::size_t) { b[CountAt + 5] = 'X'; }, TRefusal::Graphic},
    // The picture size itself asks for 65535 x 4096 layers: three of them pass any budget.
    {"PictureBeyondTheBudget", false,
     [](TBytes& b, std::size_t) {
         Put32(b, WidthAt, MaxBitmapSide);
         Put32(b, HeightAt, 4096);
     },
     TRefusal::Memory, 256 * 1024 * 1024},
    {"NoPieceFlag", false, [](TBytes& b, std::size_t) { b.pop_back(); }, TRefusal::Invalid},
    {"PieceFlagTwo", false, [](TBytes& b, std::size_t at) { b[at] = 2; }, TRefusal::Invalid},
    {"BytesAfterTheEnd", false, [](TBytes& b, std::size_t) { b.push_back(0); }, TRefusal::Invalid},
    {"PieceCutShort", true, [](TBytes& b, std::size_t at) { b.resize(at + 9 + 30); },
     TRefusal::Invalid},
    {"PieceNoBmp", true, [](TBytes& b, std::size_t at) { b[at + 9] = 'X'; }, TRefusal::Graphic},
    {"PieceRowsMissing", true,
     [](TBytes& b, std::size_t at) {
         // 8000 x 8000 declared, its rows not in the file.
         Put32(b, at + 9 + 18, 8000);
         Put32(b, at + 9 + 22, 8000);
     },
     TRefusal::Invalid},
    {"OutlineOfFourBillionPoints", true,
     [](TBytes& b, std::size_t at) { Put32(b, at + 9 + PiecePictureBytes, ~0u); },
     TRefusal::Invalid},
    {"OutlineCutShort", true, [](TBytes& b, std::size_t) { b.resize(b.size() - 3); },
     TRefusal::Invalid},
    // Three layers of 24-byte rows fit; the piece's 36 bytes beside them do not.
    {"PieceBeyondWhatTheLayersLeave", true, [](TBytes&, std::size_t) {}, TRefusal::Memory,
     3 * 24 * 5 + 20},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RecoveryFileDamage, testing::ValuesIn(Damages),
                         [](const auto& damage) { return damage.param.Name; });

} // namespace
