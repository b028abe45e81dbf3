// The recovery file: a document written and read back whole, a snapshot that later drawing
// leaves alone, and damaged or hostile files refused before they cost memory.

#include "document/RecoveryFile.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "document/LayerStack.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr TColor Crimson = RGB(200, 30, 60);
constexpr TColor Teal = RGB(10, 120, 130);

// Three layers of 7 x 5 with different pixels; the middle one hidden by a byte of 2, which
// a save must write back as it was, and without a name of its own.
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
    state.LayerNames = {"바탕", "", "Sky"};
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
        EXPECT_FALSE(read.FixedSize);
        EXPECT_EQ(read.ItemIndex, 1);
        ASSERT_EQ(read.Layers.size(), 3u);
        EXPECT_EQ(read.LayerNames, written.LayerNames);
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

// Names of every kind and both size modes, each read back as written; a layer the state
// names no name for has none.
TEST(RecoveryFile, KeepsTheLayersNamesAndTheSizeMode) {
    const std::string longName(70'000, 'n');
    const struct {
        const char* Case;
        std::vector<std::string> Names;
        bool FixedSize;
        std::vector<std::string> Read;
    } cases[] = {
        {"Korean, empty and long names, the picture fixed",
         {"하늘 구름", "", longName},
         true,
         {"하늘 구름", "", longName}},
        {"following the window", {"a", "b", "c"}, false, {"a", "b", "c"}},
        {"fewer names than layers", {"하나"}, true, {"하나", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TRecoveryState state = SampleState(true);
        state.LayerNames = c.Names;
        state.FixedSize = c.FixedSize;
        const TRecoveryState read = Read(Written(std::move(state)));
        EXPECT_EQ(read.LayerNames, c.Read);
        EXPECT_EQ(read.FixedSize, c.FixedSize);
        EXPECT_EQ(read.Width, 7);
        EXPECT_EQ(read.Height, 5);
        ASSERT_EQ(read.Layers.size(), 3u);
        EXPECT_TRUE(PixelsAre(*read.Layers[1].Bitmap, Crimson));
        ASSERT_NE(read.Piece, nullptr);
        EXPECT_EQ(read.Piece->Points.size(), 3u);
    }
}

// The snapshot copies no pixel, and drawing on the layers afterwards leaves it as taken.
TEST(RecoveryFile, SnapshotKeepsTheLayersAsTheyWereWhenTaken) {
    TLayerStack stack;
    stack.Frame().Resize(6, 4);
    stack.AddLayer();
    stack.GetLayer(1)->SetVisible(0);
    stack.SetItemIndex(1);
    stack.GetLayer(0)->GetCanvas().Brush.SetColor(Teal);
    stack.GetLayer(0)->GetCanvas().FillRect({0, 0, 3, 2});

    const TRecoveryState state = SnapshotDocument(stack);
    ASSERT_EQ(state.Layers.size(), 2u);
    EXPECT_TRUE(state.Layers[0].Tiles->SharesTile(stack.GetLayer(0)->Surface(), 0, 0));
    EXPECT_EQ(state.Width, 6);
    EXPECT_EQ(state.Height, 4);
    EXPECT_FALSE(state.FixedSize);
    EXPECT_EQ(state.ItemIndex, 1);
    EXPECT_EQ(state.Layers[1].Visible, 0);

    for (int i = 0; i < 2; ++i) {
        stack.GetLayer(i)->GetCanvas().Brush.SetColor(Crimson);
        stack.GetLayer(i)->GetCanvas().FillRect({0, 0, 6, 4});
    }
    EXPECT_TRUE(PixelsAre(*BitmapOf(*state.Layers[0].Tiles),
                          [](int x, int y) { return x < 3 && y < 2 ? Teal : clKeyColor; }));
    EXPECT_TRUE(PixelsAre(*BitmapOf(*state.Layers[1].Tiles), clKeyColor));
}

// A fixed picture is taken at its own size, smaller than the canvas, with its layers' names.
TEST(RecoveryFile, SnapshotTakesTheNamesAndAFixedSize) {
    TLayerStack stack;
    stack.Frame().Resize(30, 20);
    ASSERT_TRUE(stack.Frame().NewPicture(9, 4));
    stack.AddLayer();
    ASSERT_TRUE(stack.RenameLayer(0, "밑그림"));

    const TRecoveryState state = SnapshotDocument(stack);
    EXPECT_TRUE(state.FixedSize);
    EXPECT_EQ(state.Width, 9);
    EXPECT_EQ(state.Height, 4);
    EXPECT_EQ(state.LayerNames, (std::vector<std::string>{"밑그림", ""}));
}

// Each layer's pixels are let go of once written, and its layer no longer shares them.
TEST(RecoveryFile, WritingLetsGoOfEachLayer) {
    TLayerStack stack;
    stack.Frame().Resize(6, 4);
    stack.AddLayer();
    TRecoveryState state = SnapshotDocument(stack);
    EXPECT_TRUE(state.Layers[1].Tiles->SharesTile(stack.GetLayer(1)->Surface(), 0, 0));
    TMemoryStream stream;
    WriteRecoveryFile(stream, state);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(state.Layers[i].Tiles || state.Layers[i].Bitmap) << i;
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

// Where the layer names begin in a file whose piece flag is at pieceAt.
std::size_t NamesAt(std::size_t pieceAt) {
    std::size_t bytes = 0;
    for (const std::string& name : SampleState(false).LayerNames)
        bytes += 4 + name.size();
    return pieceAt - bytes;
}

// The file as the editor's first version wrote it: no names and that version's number.
void ToFirstVersion(TBytes& bytes, std::size_t pieceAt) {
    Put32(bytes, VersionAt, 1);
    bytes.erase(bytes.begin() + std::ptrdiff_t(NamesAt(pieceAt)),
                bytes.begin() + std::ptrdiff_t(pieceAt));
}

// Written before layers had names, still read: the same layers and piece, no names.
TEST(RecoveryFile, ReadsTheFirstVersionWithoutNames) {
    const std::size_t pieceAt = Written(SampleState(false)).size() - 1;
    for (const bool withPiece : {false, true}) {
        SCOPED_TRACE(withPiece ? "with a piece" : "without a piece");
        const TRecoveryState written = SampleState(withPiece);
        TBytes bytes = Written(SampleState(withPiece));
        ToFirstVersion(bytes, pieceAt);
        const TRecoveryState read = Read(bytes);
        EXPECT_EQ(read.FileName, written.FileName);
        EXPECT_FALSE(read.FixedSize);
        EXPECT_EQ(read.ItemIndex, 1);
        ASSERT_EQ(read.Layers.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(read.Layers[i].Visible, written.Layers[i].Visible);
            EXPECT_TRUE(PixelsAre(*read.Layers[i].Bitmap, *written.Layers[i].Bitmap));
        }
        EXPECT_EQ(read.LayerNames, (std::vector<std::string>(3)));
        ASSERT_EQ(read.Piece != nullptr, withPiece);
        if (withPiece) {
            EXPECT_TRUE(PixelsAre(*read.Piece->Bitmap, *written.Piece->Bitmap));
            EXPECT_EQ(read.Piece->Points, written.Piece->Points);
        }
    }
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
    {"NewerVersion", false, [](TBytes& b, std::size_t) { Put32(b, VersionAt, 3); },
     TRefusal::Invalid},
    {"VersionZero", false, [](TBytes& b, std::size_t) { Put32(b, VersionAt, 0); },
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
    {"UnknownMode", false, [](TBytes& b, std::size_t) { b[ModeAt] = 2; }, TRefusal::Invalid},
    // The first version knew only pictures that follow the window.
    {"FixedSizeInTheFirstVersion", false,
     [](TBytes& b, std::size_t at) {
         ToFirstVersion(b, at);
         b[ModeAt] = 1;
     },
     TRefusal::Invalid},
    {"FirstVersionWithNames", false, [](TBytes& b, std::size_t) { Put32(b, VersionAt, 1); },
     TRefusal::Invalid},
    {"NegativeLayerCount", false, [](TBytes& b, std::size_t) { Put32(b, CountAt, ~0u); },
     TRefusal::InvalidLayers},
    // The file ends after the layers, or the bytes after them would be read as a record.
    {"MoreLayersThanTheFileHolds", false,
     [](TBytes& b, std::size_t at) {
         Put32(b, CountAt, 4);
         b.resize(NamesAt(at));
     },
     TRefusal::Invalid},
    {"MoreLayersThanAPictureMayHave", false,
     [](TBytes& b, std::size_t at) {
         Put32(b, CountAt, MaxLayerCount + 1);
         b.resize(NamesAt(at));
     },
     TRefusal::Invalid},
    // The layer reader keeps what a short last record holds; the names are missing then.
    {"LayerCutShort", false, [](TBytes& b, std::size_t at) { b.resize(NamesAt(at) - 10); },
     TRefusal::Invalid},
    {"LayerNameBeyondTheFile", false,
     [](TBytes& b, std::size_t at) { Put32(b, NamesAt(at), std::uint32_t(b.size())); },
     TRefusal::Invalid},
    {"LayerNameOfFourGigabytes", false,
     [](TBytes& b, std::size_t at) { Put32(b, NamesAt(at), ~0u); }, TRefusal::Invalid},
    // The first name takes every byte left: the other names and the piece flag are missing.
    {"LayerNameTakesTheRest", false,
     [](TBytes& b, std::size_t at) {
         Put32(b, NamesAt(at), std::uint32_t(b.size() - NamesAt(at) - 4));
     },
     TRefusal::Invalid},
    {"LayerNamesCutShort", false, [](TBytes& b, std::size_t at) { b.resize(NamesAt(at) + 6); },
     TRefusal::Invalid},
    {"LayerNoBmp", false, [](TBytes& b, std::size_t) { b[CountAt + 5] = 'X'; }, TRefusal::Graphic},
    // Every layer holds the whole picture: a picture size alone asks for no memory.
    {"PictureLargerThanItsLayers", false,
     [](TBytes& b, std::size_t) {
         Put32(b, WidthAt, MaxBitmapSide);
         Put32(b, HeightAt, 4096);
     },
     TRefusal::Invalid},
    {"PictureOneColumnWiderThanItsLayers", false,
     [](TBytes& b, std::size_t) { Put32(b, WidthAt, 8); }, TRefusal::Invalid},
    {"PictureOneRowLowerThanItsLayers", false,
     [](TBytes& b, std::size_t) { Put32(b, HeightAt, 4); }, TRefusal::Invalid},
    // Three layers and the work layer, rows of 24 bytes: a sound file beyond the budget.
    {"LayersBeyondTheBudget", false, [](TBytes&, std::size_t) {}, TRefusal::Memory, 4 * 24 * 5 - 1},
    // Damage is told as damage whatever the budget, so that a damaged file is not kept for
    // a later try that cannot succeed.
    {"DamagedAndBeyondTheBudget", false, [](TBytes& b, std::size_t) { b.push_back(0); },
     TRefusal::Invalid, 1},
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
    // Three layers and the work layer of 24-byte rows and the 9 bytes of names fit; the
    // piece's 36 bytes twice and its outline beside them do not.
    {"PieceBeyondWhatTheLayersLeave", true, [](TBytes&, std::size_t) {}, TRefusal::Memory,
     4 * 24 * 5 + 9 + 100},
    {"PieceFarLeftOfThePicture", true,
     [](TBytes& b, std::size_t at) { Put32(b, at + 1, std::uint32_t(-MaxPieceMargin - 1)); },
     TRefusal::Invalid},
    {"PieceAtTheLargestLeft", true,
     [](TBytes& b, std::size_t at) { Put32(b, at + 1, std::numeric_limits<std::int32_t>::max()); },
     TRefusal::Invalid},
    {"PieceFarBelowThePicture", true,
     [](TBytes& b, std::size_t at) { Put32(b, at + 5, 5 + MaxPieceMargin + 1); },
     TRefusal::Invalid},
    // The outline lies within the piece's 4 x 3 picture: a point beyond it would make the
    // restored piece as large as the point is far.
    {"OutlinePointLeftOfThePiece", true,
     [](TBytes& b, std::size_t at) { Put32(b, at + 9 + PiecePictureBytes + 4, ~0u); },
     TRefusal::Invalid},
    {"OutlinePointRightOfThePiece", true,
     [](TBytes& b, std::size_t at) { Put32(b, at + 9 + PiecePictureBytes + 4, 4); },
     TRefusal::Invalid},
    {"OutlinePointBelowThePiece", true,
     [](TBytes& b, std::size_t at) { Put32(b, at + 9 + PiecePictureBytes + 8, 3); },
     TRefusal::Invalid},
    {"OutlinePointAtTheLargestCoordinate", true,
     [](TBytes& b, std::size_t at) {
         Put32(b, at + 9 + PiecePictureBytes + 12, std::numeric_limits<std::int32_t>::max());
     },
     TRefusal::Invalid},
    {"OutlineLongerThanTheLimit", true,
     [](TBytes& b, std::size_t at) {
         Put32(b, at + 9 + PiecePictureBytes, MaxOutlinePoints + 1);
         b.resize(at + 9 + PiecePictureBytes + 4 + 8 * (std::size_t(MaxOutlinePoints) + 1));
     },
     TRefusal::Invalid},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RecoveryFileDamage, testing::ValuesIn(Damages),
                         [](const auto& damage) { return damage.param.Name; });

// One layer past the limit is refused whole, though every layer is sound; at the limit the
// file is read.
TEST(RecoveryFile, RefusesMoreLayersThanAPictureMayHave) {
    for (const int count : {MaxLayerCount, MaxLayerCount + 1}) {
        SCOPED_TRACE(count);
        TRecoveryState state;
        state.Width = 1;
        state.Height = 1;
        for (int i = 0; i < count; ++i)
            state.Layers.push_back({1, MakePicture(1, 1, Solid(Teal))});
        const TBytes bytes = Written(std::move(state));
        if (count > MaxLayerCount) {
            EXPECT_THROW(Read(bytes), EInvalidRecoveryFile);
        } else {
            EXPECT_EQ(Read(bytes).Layers.size(), std::size_t(count));
        }
    }
}

// What a list of works shows, and the memory a restore takes, without a pixel decoded:
// the layers and the work layer, the names, the piece twice and its outline three times.
TEST(RecoveryFile, ScanTellsWhatTheFileHoldsAndWhatItNeeds) {
    TMemoryStream stream(Written(SampleState(true)));
    const TRecoverySummary summary = ScanRecoveryFile(stream);
    EXPECT_EQ(summary.FileName, SampleState(false).FileName);
    EXPECT_EQ(summary.Width, 7);
    EXPECT_EQ(summary.Height, 5);
    EXPECT_EQ(summary.Layers, 3);
    EXPECT_TRUE(summary.HasPiece);
    EXPECT_EQ(summary.Bytes, 4u * 24 * 5 + 9 + 2 * 12 * 3 + 3 * 3 * sizeof(TPoint));
    EXPECT_EQ(stream.Remaining(), 0);
}

// A piece dragged beyond the margin is written at it, and an outline past the limit as a
// rectangle of the same pixels: the file stays one the reader takes.
TEST(RecoveryFile, WritesAPieceTheReaderTakes) {
    TRecoveryState state = SampleState(true);
    state.Piece->Left = -3 * MaxPieceMargin;
    state.Piece->Top = std::numeric_limits<int>::max();
    state.Piece->Points.assign(std::size_t(MaxOutlinePoints) + 1, TPoint{1, 1});
    const TRecoveryState read = Read(Written(std::move(state)));
    ASSERT_NE(read.Piece, nullptr);
    EXPECT_EQ(read.Piece->Left, -MaxPieceMargin);
    EXPECT_EQ(read.Piece->Top, 5 + MaxPieceMargin);
    EXPECT_TRUE(read.Piece->Points.empty());
    EXPECT_TRUE(PixelsAre(*read.Piece->Bitmap, *MakeProbe(4, 3)));
}

// The restored document holds the layers, their visibility and names, the current index and
// the size mode; the history starts anew.
TEST(RecoveryFile, RestoresIntoADocument) {
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed" : "following the window");
        TRecoveryState written = SampleState(false);
        written.FixedSize = fixed;
        TRecoveryState read = Read(Written(SampleState(false)));
        read.FixedSize = fixed;
        TLayerStack stack;
        stack.Frame().Resize(4, 3);
        stack.GetLayer(0)->GetCanvas().Brush.SetColor(Crimson);
        stack.GetLayer(0)->GetCanvas().FillRect({0, 0, 4, 3});
        RestoreDocument(stack, read);
        ASSERT_EQ(stack.Count(), 3);
        EXPECT_EQ(stack.Frame().FixedSize(), fixed);
        EXPECT_EQ(stack.PictureRect(), (TRect{0, 0, 7, 5}));
        EXPECT_EQ(stack.ItemIndex(), 1);
        EXPECT_FALSE(stack.CanUndo());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(stack.GetLayer(i)->VisibleByte(), written.Layers[std::size_t(i)].Visible);
            EXPECT_EQ(stack.GetLayer(i)->Name(), written.LayerNames[std::size_t(i)]);
            EXPECT_TRUE(
                PixelsAre(*stack.GetLayer(i)->ToBitmap(), *written.Layers[std::size_t(i)].Bitmap));
        }
    }
}

// A fixed picture whose layers were all deleted comes back at its size, without layers.
TEST(RecoveryFile, RestoresAFixedPictureWithoutLayersAtItsSize) {
    TRecoveryState state;
    state.Width = 9;
    state.Height = 4;
    state.FixedSize = true;
    TRecoveryState read = Read(Written(std::move(state)));
    TLayerStack stack;
    stack.Frame().Resize(30, 20);
    RestoreDocument(stack, read);
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_TRUE(stack.Frame().FixedSize());
    EXPECT_EQ(stack.PictureRect(), (TRect{0, 0, 9, 4}));
}

} // namespace
