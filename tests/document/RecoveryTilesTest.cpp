// The recovery file by tiles: a whole write and appends of what changed read back word for
// word, an append costs only its tiles, a write cut short reads as the state before it, and
// hostile files are refused before they cost memory.

#include "MemoryBudget.h"
#include "document/LayerStack.h"
#include "document/RecoveryFile.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"
#include "platform/Tile.h"
#include "platform/TileSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using TBytes = std::vector<std::uint8_t>;

// 150 x 100: three columns and two rows of tiles, the last ones cut by the edges.
constexpr int W = 150;
constexpr int H = 100;

// The word goes into the surface's storage low byte first, so the tests see the same numbers on
// any machine. Layers and snapshots share tiles, and the tests count on a write here changing this
// surface alone: the snapshot taken before it must keep the old pixels.
void Put(TTileSurface& surface, int x, int y, std::uint32_t word) {
    PutLE32(surface.Write(x, y).Data, word);
}

std::uint32_t Get(const TTileSurface& surface, int x, int y) {
    return GetLE32(surface.Read(x, y).Data);
}

// Every pixel word, as stored.
std::vector<std::uint32_t> Words(const TTileSurface& surface) {
    // Row by row over the picture's own size, 150 x 100 = 15000 words for a test layer, so a
    // surface of another size gives a list that compares unequal. Tiles that hold nothing take
    // part as zero words.
    std::vector<std::uint32_t> words;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            words.push_back(Get(surface, x, y));
    return words;
}

// The layers being drawn on, and snapshots of them as the guard takes them.
struct TWork {
    // The five lists run in parallel, one entry a layer, bottom to top by index. Snapshot indexes
    // Visible by the count of Layers, so a test that adds, erases or moves a layer must keep the
    // lists equally long.
    std::vector<std::unique_ptr<TTileSurface>> Layers;
    std::vector<std::uint8_t> Visible;
    std::vector<std::string> Names;
    std::vector<std::uint8_t> Opacities;
    std::vector<TBlendMode> Modes;

    TWork() {
        // A layer of translucent and opaque pixels in two tiles and one filled tile, the rest
        // blank; a hidden layer sharing the first one's tiles; an empty layer with a name.
        auto first = std::make_unique<TTileSurface>(W, H);
        // Two different words in one tile, so it can't be stored as a single word: (0, 0) has the
        // sum 0 and takes the opaque word, (1, 0) and (2, 0) the translucent one, (3, 0) the
        // opaque one again.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                Put(*first, x, y, (x + y) % 3 ? 0x80402010u : 0xFF0000FFu);
        // The last pixel of the picture: column 149 / 64 = 2, row 99 / 64 = 1, the tile cut by
        // both edges to 22 x 36 pixels. Its red equals its alpha, the highest a premultiplied word
        // may hold.
        Put(*first, 149, 99, 0x7F7F0000u);
        for (int y = 0; y < 64; ++y)
            for (int x = 64; x < 128; ++x)
                Put(*first, x, y, 0xFF102030u);
        // Shared only after the drawing is done, so both layers hold the same three tiles. Drawing
        // on the first one after this line would leave the hidden one as it was.
        auto shared = first->Share();
        Layers.push_back(std::move(first));
        Layers.push_back(std::move(shared));
        Layers.push_back(std::make_unique<TTileSurface>(W, H));
        Visible = {1, 0, 1};
        Names = {"바탕", "", "Sky"};
        // The values differ from layer to layer, with both ends of the opacity range among them,
        // so a reader that mixed up layers or fell back on a default would be noticed.
        Opacities = {255, 128, 0};
        Modes = {TBlendMode::Normal, TBlendMode::Multiply, TBlendMode::Plus};
    }

    // Takes the state without copying pixels: each layer is shared, so later drawing on Layers
    // leaves the snapshot alone. ItemIndex is fixed at 2 here; a test that wants another sets it
    // afterwards.
    TRecoveryState Snapshot() const {
        TRecoveryState state;
        state.FileName = "/home/user/drawing.ilf";
        state.Width = W;
        state.Height = H;
        state.ItemIndex = 2;
        for (std::size_t i = 0; i < Layers.size(); ++i) {
            state.Layers.push_back({Visible[i], nullptr, Layers[i]->Share()});
            // The address of the working surface serves as the layer's identity. It stays the same
            // when the owning pointers are swapped, which is how two snapshots can be matched
            // layer by layer after a reorder.
            state.LayerIds.push_back(Layers[i].get());
        }
        state.LayerNames = Names;
        state.LayerOpacities = Opacities;
        state.LayerModes = Modes;
        return state;
    }
};

TBytes Whole(const TRecoveryState& state) {
    TMemoryStream stream;
    WriteTiledRecoveryFile(stream, state);
    return stream.Bytes();
}

// bytes with state appended as changes against previous.
TBytes Appended(TBytes bytes, const TRecoveryState& previous, const TRecoveryState& state) {
    TMemoryStream stream(std::move(bytes));
    // The append is written where the stream stands, so it has to be moved to the end first; the
    // bytes already there must stay as they are.
    stream.SetPosition(stream.Size());
    AppendRecoveryChanges(stream, previous, state);
    return stream.Bytes();
}

TRecoveryState Read(const TBytes& bytes) {
    TMemoryStream stream(bytes);
    return ReadRecoveryFile(stream);
}

// Compares what a reader gives back with what was written, cheap parts first and pixels last.
// LayerIds are left out, being addresses of this run, and so is Piece, which the whole write test
// checks by itself.
testing::AssertionResult SameWork(const TRecoveryState& read, const TRecoveryState& written) {
    if (read.FileName != written.FileName || read.Width != written.Width ||
        read.Height != written.Height || read.FixedSize != written.FixedSize ||
        read.ItemIndex != written.ItemIndex || read.LayerNames != written.LayerNames ||
        read.Layers.size() != written.Layers.size())
        return testing::AssertionFailure() << "the document's parts differ";
    // The layer counts are known to be equal by now, so indexing both lists is in range. The
    // opacities and modes go through at(), which throws if a reader returned fewer of them than
    // layers.
    for (std::size_t i = 0; i < read.Layers.size(); ++i) {
        if (!read.Layers[i].Tiles)
            return testing::AssertionFailure() << "layer " << i << " is not tiles";
        if (read.Layers[i].Visible != written.Layers[i].Visible ||
            read.LayerOpacities.at(i) != written.LayerOpacities.at(i) ||
            read.LayerModes.at(i) != written.LayerModes.at(i))
            return testing::AssertionFailure() << "layer " << i << " visibility";
        if (Words(*read.Layers[i].Tiles) != Words(*written.Layers[i].Tiles))
            return testing::AssertionFailure() << "layer " << i << " pixels";
    }
    return testing::AssertionSuccess();
}

TEST(RecoveryTiles, WholeWriteReadsBackEveryWordAndCostsOnlyTheTilesDrawn) {
    const TWork work;
    TRecoveryState state = work.Snapshot();
    state.FixedSize = true;
    auto piece = std::make_unique<TRecoveryPiece>();
    // A negative position, as for a piece dragged partly over the left edge, shows that the sign
    // survives the trip.
    piece->Left = -3;
    piece->Top = 7;
    piece->Bitmap = std::make_unique<TBitmap>();
    piece->Bitmap->SetPixelFormat(pf24bit);
    piece->Bitmap->SetSize(4, 3);
    piece->Points = {{0, 0}, {3, 0}, {1, 2}};
    state.Piece = std::move(piece);
    const TBytes bytes = Whole(state);
    const TRecoveryState read = Read(bytes);
    EXPECT_TRUE(SameWork(read, state));
    ASSERT_NE(read.Piece, nullptr);
    EXPECT_EQ(read.Piece->Left, -3);
    EXPECT_EQ(read.Piece->Top, 7);
    EXPECT_EQ(read.Piece->Points, state.Piece->Points);
    // The tiles (0, 0), (1, 0) and (2, 1); the three blank ones of the six must not come back as
    // tiles of zeros.
    EXPECT_EQ(read.Layers[0].Tiles->TileCount(), 3u);
    EXPECT_EQ(read.Layers[2].Tiles->TileCount(), 0u);
    // Two tiles of words in each of the two drawn layers; the filled tile is one word.
    EXPECT_LT(bytes.size(), 4 * (TTile::Bytes + 5) + 400);
    // The lower bound shows two things: tiles shared by two layers are written once for each of
    // them, and the tile cut by the edges is written at its full size. The 5 in the upper bound is
    // what precedes a tile's pixels: column and row of two bytes each and one byte for the form.
    EXPECT_GT(bytes.size(), 4 * TTile::Bytes);
}

// The restored layers hold the tiles read, with their opacity and mode.
TEST(RecoveryTiles, RestoresTheLayersWithTheirOpacityAndMode) {
    const TWork work;
    const TRecoveryState state = work.Snapshot();
    TRecoveryState read = Read(Whole(state));
    TLayerStack stack;
    RestoreDocument(stack, read);
    ASSERT_EQ(stack.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stack.GetLayer(i)->Opacity(), work.Opacities[std::size_t(i)]);
        EXPECT_EQ(stack.GetLayer(i)->Mode(), work.Modes[std::size_t(i)]);
        // Compared with the working surfaces and not with the state read, so the check covers
        // writing, reading and restoring together.
        EXPECT_EQ(Words(stack.GetLayer(i)->Surface()), Words(*work.Layers[std::size_t(i)]));
    }
}

TEST(RecoveryTiles, AppendWritesOnlyTheTilesChanged) {
    TWork work;
    const TRecoveryState first = work.Snapshot();
    const TBytes whole = Whole(first);
    // One pixel in one tile of the first layer and a tile of the empty layer.
    Put(*work.Layers[0], 70, 70, 0xFF00FF00u);
    // Both pixels fall on tiles that were blank: (70, 70) on tile (1, 1) of the first layer, (1,
    // 1) on tile (0, 0) of the empty one.
    Put(*work.Layers[2], 1, 1, 0x40000040u);
    const TRecoveryState second = work.Snapshot();
    const TRecoveryChangeCost cost = RecoveryChangeCost(first, second);
    EXPECT_EQ(cost.ChangedTiles, 2u);
    // All tiles of the second state: 3 + 1 in the first layer, 3 in the hidden one, which must not
    // follow the drawing on the first, and 1 in the layer that was empty.
    EXPECT_EQ(cost.Tiles, 8u);
    const TBytes bytes = Appended(whole, first, second);
    const std::size_t appended = bytes.size() - whole.size();
    EXPECT_GT(appended, 2 * TTile::Bytes);
    EXPECT_LT(appended, 2 * (TTile::Bytes + 5) + 200);
    // The cost is worked out before anything is written, so it has to be an upper bound of what
    // the append really takes.
    EXPECT_LE(appended, cost.ChangeBytes);
    EXPECT_TRUE(SameWork(Read(bytes), second));
}

// Layers reordered, one deleted, one added, a tile emptied, a name and the index changed:
// each append applied in order gives the last state.
TEST(RecoveryTiles, AppendsApplyInOrder) {
    TWork work;
    std::vector<TRecoveryState> states;
    states.push_back(work.Snapshot());
    TBytes bytes = Whole(states.back());

    // Erasing clears the pixels, releasing then drops the tile itself, so the layer goes from
    // three tiles to two. The append has to say that the tile became blank, as the earlier section
    // still holds its pixels.
    work.Layers[0]->Erase({0, 0, 64, 64});
    work.Layers[0]->ReleaseEmptyTiles({0, 0, 64, 64});
    work.Names[2] = "Sea";
    // Only the pointers change places, so each surface keeps its address and with it its identity.
    // Modes isn't swapped along, so the two moved layers also change their mode in this step.
    std::swap(work.Layers[0], work.Layers[2]);
    std::swap(work.Names[0], work.Names[2]);
    std::swap(work.Visible[0], work.Visible[2]);
    std::swap(work.Opacities[0], work.Opacities[2]);
    work.Modes[1] = TBlendMode::Screen;
    states.push_back(work.Snapshot());
    // Snapshot sets 2, so the changed index is put in by hand; the third state goes back to 2 and
    // changes it once more.
    states.back().ItemIndex = 0;

    // The hidden layer goes, so the layers kept were numbers 0 and 2 of the previous state: the
    // sources an append names need not be consecutive.
    work.Layers.erase(work.Layers.begin() + 1);
    work.Names.erase(work.Names.begin() + 1);
    work.Visible.erase(work.Visible.begin() + 1);
    work.Opacities.erase(work.Opacities.begin() + 1);
    work.Modes.erase(work.Modes.begin() + 1);
    work.Layers.push_back(std::make_unique<TTileSurface>(W, H));
    Put(*work.Layers.back(), 140, 90, 0xFFFFFFFFu);
    work.Names.push_back("New");
    work.Visible.push_back(1);
    work.Opacities.push_back(200);
    work.Modes.push_back(TBlendMode::Hue);
    states.push_back(work.Snapshot());

    for (std::size_t i = 1; i < states.size(); ++i) {
        // Each append is made against the state just before it, because that is what a reader has
        // in hand when it comes to that section. Comparing with the first state instead would name
        // layers by the wrong numbers.
        bytes = Appended(std::move(bytes), states[i - 1], states[i]);
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameWork(Read(bytes), states[i]));
    }
    const TRecoveryState last = Read(bytes);
    // The first layer of the start, now second: three tiles less the one released. The new layer
    // after it has just the tile of its one pixel.
    EXPECT_EQ(last.Layers[1].Tiles->TileCount(), 2u);
    EXPECT_EQ(last.Layers[2].Tiles->TileCount(), 1u);
}

// Killed anywhere inside an append, or with its commit record damaged, the file reads as the
// state before it.
TEST(RecoveryTiles, AppendCutShortReadsAsThePreviousState) {
    TWork work;
    const TRecoveryState first = work.Snapshot();
    const TBytes whole = Whole(first);
    // (3, 3) held 0xFF0000FF, so the two states differ by one visible pixel and a reader that
    // accepted a cut append would fail the comparison.
    Put(*work.Layers[0], 3, 3, 0xFF00FF00u);
    const TRecoveryState second = work.Snapshot();
    const TBytes full = Appended(whole, first, second);
    std::vector<std::size_t> cuts;
    // Starts with nothing of the append present, tries every length over the first 80 bytes, where
    // the section's head lies, then strides through the pixels. 257 is one more than a multiple of
    // 4, so the cuts fall at every position inside a word.
    for (std::size_t cut = whole.size(); cut < full.size();
         cut += cut < whole.size() + 80 ? 1 : 257)
        cuts.push_back(cut);
    // The last 12 bytes are the commit record: four bytes of mark and the length repeated in
    // eight. Cut anywhere in it, the section must count as never written.
    for (std::size_t back = 1; back <= 12; ++back)
        cuts.push_back(full.size() - back);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(
            SameWork(Read(TBytes(full.begin(), full.begin() + std::ptrdiff_t(cut))), first));
    }
    for (std::size_t back = 1; back <= 12; ++back) {
        SCOPED_TRACE(back);
        TBytes damaged = full;
        // One byte of the record at a time, on a fresh copy. XOR with a value other than zero is
        // sure to change the byte, so no round passes by leaving the file intact.
        damaged[damaged.size() - back] ^= 0x55;
        EXPECT_TRUE(SameWork(Read(damaged), first));
    }
}

// Hostile files, built byte by byte.
struct TBuilder {
    TBytes Bytes;
    // Each call returns the builder, so a file reads as one chain of fields in their order. The
    // wider numbers are built from this one, low byte first: U16(0x0102) adds 0x02, then 0x01.
    TBuilder& U8(std::uint8_t v) {
        Bytes.push_back(v);
        return *this;
    }
    TBuilder& U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
    TBuilder& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
    TBuilder& U64(std::uint64_t v) { return U32(std::uint32_t(v)).U32(std::uint32_t(v >> 32)); }
    TBuilder& Raw(const TBytes& b) {
        Bytes.insert(Bytes.end(), b.begin(), b.end());
        return *this;
    }
};

// Eight bytes, a mark of four and a number of four. The cases that patch a built file count their
// offsets from this size.
TBytes Header() {
    return TBuilder().U8('T').U8('S').U8('R').U8('V').U32(3).Bytes;
}

// The length stands before the body and again after the mark that follows it. A writer killed on
// the way never gets to the second one, which is how a reader tells a finished section from a cut
// one.
TBytes Section(const TBytes& body) {
    return TBuilder()
        .U64(body.size())
        .Raw(body)
        .U8('T')
        .U8('S')
        .U8('R')
        .U8('C')
        .U64(body.size())
        .Bytes;
}

// A layer of the body: its source, then tiles as given (count first).
struct TLayerSpec {
    // The number of a layer in the state before this section, whose tiles this layer starts from;
    // NoRecoverySource starts it blank.
    std::uint32_t Source = NoRecoverySource;
    // Kept apart from Tiles so that a case can promise more tiles than it delivers.
    std::uint32_t Count = 0;
    TBytes Tiles;
    std::int32_t Width = W;
    std::int32_t Height = H;
    std::uint8_t Mode = 0;
};

// count -1 stands for the number of layers given.
TBytes Body(std::uint8_t kind, std::vector<TLayerSpec> layers, std::int32_t width = W,
            std::int32_t height = H, std::int32_t count = -1) {
    TBuilder b;
    b.U8(kind).U32(0).U32(std::uint32_t(width)).U32(std::uint32_t(height)).U8(0).U32(0);
    // Since -1 asks for the true count, the case of a negative count has to pass another value,
    // -2.
    b.U32(count == -1 ? std::uint32_t(layers.size()) : std::uint32_t(count));
    for (const TLayerSpec& layer : layers) {
        b.U8(1).U8(255).U8(layer.Mode).U32(0);
        b.U32(std::uint32_t(layer.Width)).U32(std::uint32_t(layer.Height));
        b.U32(layer.Source).U32(layer.Count).Raw(layer.Tiles);
    }
    // This byte ends the body. A reader must arrive exactly here: one more byte inside the
    // section's length makes the file invalid.
    return b.U8(0).Bytes;
}

// A tile of nine bytes: column, row, the form and one word for all its pixels. The forms used here
// are 0 for a tile that becomes blank, 1 for all words written out and 2 for a single word; 3 is
// unknown.
TBytes OneWord(std::uint16_t column, std::uint16_t row, std::uint32_t word = 0xFF112233u) {
    return TBuilder().U16(column).U16(row).U8(2).U32(word).Bytes;
}

TBytes FileOf(std::initializer_list<TBytes> bodies) {
    TBuilder b;
    b.Raw(Header());
    for (const TBytes& body : bodies)
        b.Raw(Section(body));
    return b.Bytes;
}

TBytes Concat(const TBytes& a, const TBytes& b) {
    return TBuilder().Raw(a).Raw(b).Bytes;
}

// Keeps the builders honest: if they didn't make files a reader accepts, the hostile cases would
// be refused for the wrong reason. The second section takes layer 0 as its source and blanks tile
// (0, 0), so only (2, 1) remains.
TEST(RecoveryTiles, FileBuiltByHandIsRead) {
    const TBytes bytes =
        FileOf({Body(0, {{NoRecoverySource, 2, Concat(OneWord(0, 0), OneWord(2, 1))}}),
                Body(1, {{0, 1, TBuilder().U16(0).U16(0).U8(0).Bytes}})});
    const TRecoveryState read = Read(bytes);
    ASSERT_EQ(read.Layers.size(), 1u);
    EXPECT_EQ(read.Layers[0].Tiles->TileCount(), 1u);
    EXPECT_EQ(Get(*read.Layers[0].Tiles, 149, 99), 0xFF112233u);
    EXPECT_EQ(Get(*read.Layers[0].Tiles, 0, 0), 0u);
}

// A colour above its alpha is no premultiplied word: it is read as the alpha.
TEST(RecoveryTiles, ColoursAboveTheirAlphaAreReadAsTheAlpha) {
    const TRecoveryState read =
        Read(FileOf({Body(0, {{NoRecoverySource, 1, OneWord(1, 0, 0x40FF2010u)}})}));
    // Alpha 0x40 limits each colour: 0xFF comes down to 0x40, while 0x20 and 0x10 are below it and
    // stay. Pixel (64, 0) is the first one of tile (1, 0).
    EXPECT_EQ(Get(*read.Layers[0].Tiles, 64, 0), 0x40402010u);
}

struct THostile {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    std::string Name;
    // A function and not the bytes, so each file is built when its own test runs and not while the
    // table is set up.
    std::function<TBytes()> Make;
    bool Memory = false;
    std::uint64_t Budget = 0;
};

class RecoveryTilesHostile : public testing::TestWithParam<THostile> {};

TEST_P(RecoveryTilesHostile, IsRefused) {
    const TBytes bytes = GetParam().Make();
    // Set after the file is made and alive until the end of the test, so it bounds the reading and
    // not the building.
    const TMemoryBudget budget(GetParam().Budget);
    if (GetParam().Memory)
        EXPECT_THROW(Read(bytes), EOutOfMemory);
    else
        EXPECT_THROW(Read(bytes), EInvalidRecoveryFile);
}

const THostile Hostiles[] = {
    {"NoSection", [] { return Header(); }},
    {"FirstSectionCutShort",
     [] {
         TBytes b = FileOf({Body(0, {})});
         // Takes the last byte of the closing length. An append cut like this falls back to the
         // state before it, but a first section has none, so the file is refused.
         b.pop_back();
         return b;
     }},
    {"FirstSectionOfChanges", [] { return FileOf({Body(1, {})}); }},
    {"LaterWholeSection",
     [] {
         return FileOf({Body(0, {}), Body(0, {})});
     }},
    {"LengthOfTheLargest",
     [] { return Concat(Header(), TBuilder().U64(~std::uint64_t(0)).Raw(Body(0, {})).Bytes); }},
    {"BodyLongerThanItsLength",
     [] {
         TBytes body = Body(0, {});
         TBytes b = FileOf({body});
         // A body without layers is 23 bytes, so the low byte of the length, right after the eight
         // of the header, is all that needs changing to make it 22.
         b[8] = std::uint8_t(body.size() - 1);
         b[8 + 8 + body.size() - 1 + 4] = std::uint8_t(body.size() - 1);
         return b;
     }},
    {"BytesInsideTheBodyLeftOver", [] { return FileOf({Concat(Body(0, {}), TBytes{0})}); }},
    {"MoreLayersThanAPictureMayHave",
     [] { return FileOf({Body(0, {}, W, H, MaxLayerCount + 1)}); }},
    {"NegativeLayerCount", [] { return FileOf({Body(0, {}, W, H, -2)}); }},
    {"MoreLayersThanTheBodyHolds", [] { return FileOf({Body(0, {{}}, W, H, 2)}); }},
    {"PictureWiderThanASurface",
     [] {
         // Picture and layer agree on the size, so the refusal can only come from the limit on a
         // side and not from a mismatch between the two.
         return FileOf(
             {Body(0, {{NoRecoverySource, 0, {}, MaxSurfaceSide + 1, 1}}, MaxSurfaceSide + 1, 1)});
     }},
    {"LayerOfAnotherSize",
     [] {
         return FileOf({Body(0, {{NoRecoverySource, 0, {}, W + 1, H}})});
     }},
    {"MoreTilesThanTheLayerHas",
     [] {
         // A layer of 150 x 100 has 3 x 2 = 6 places for tiles, so 7 is refused by the count
         // alone.
         return FileOf({Body(0, {{NoRecoverySource, 7, {}}})});
     }},
    {"MoreTilesThanTheBodyHolds",
     [] {
         return FileOf({Body(0, {{NoRecoverySource, 2, OneWord(0, 0)}})});
     }},
    {"TileBeyondTheColumns",
     [] {
         return FileOf({Body(0, {{NoRecoverySource, 1, OneWord(3, 0)}})});
     }},
    {"TileBeyondTheRows",
     [] {
         return FileOf({Body(0, {{NoRecoverySource, 1, OneWord(0, 2)}})});
     }},
    {"TilesOutOfOrder",
     [] {
         // Tiles come in rising order, as (0, 0) before (2, 1) in the file built by hand. With a
         // strict order a repeated tile is caught by the same comparison, without a list of those
         // seen.
         return FileOf({Body(0, {{NoRecoverySource, 2, Concat(OneWord(1, 0), OneWord(0, 0))}})});
     }},
    {"TileTwice",
     [] {
         return FileOf({Body(0, {{NoRecoverySource, 2, Concat(OneWord(1, 0), OneWord(1, 0))}})});
     }},
    {"UnknownBlendMode",
     [] {
         return FileOf({Body(0, {{NoRecoverySource, 0, {}, W, H, std::uint8_t(BlendModeCount)}})});
     }},
    {"UnknownTileForm",
     [] {
         return FileOf({Body(0, {{NoRecoverySource, 1, TBuilder().U16(0).U16(0).U8(3).Bytes}})});
     }},
    {"WordsCutShort",
     [] {
         // The form promises TTile::Bytes of pixels and four bytes follow.
         return FileOf(
             {Body(0, {{NoRecoverySource, 1, TBuilder().U16(0).U16(0).U8(1).U32(0).Bytes}})});
     }},
    {"BlankTileWithoutSource",
     [] {
         // Blank is a change to a tile the source had; a layer without a source has nothing to
         // blank.
         return FileOf({Body(0, {{NoRecoverySource, 1, TBuilder().U16(0).U16(0).U8(0).Bytes}})});
     }},
    {"SourceInAWholeSection",
     [] {
         return FileOf({Body(0, {{0, 0, {}}})});
     }},
    {"SourceBeyondThePreviousLayers",
     [] {
         // The first section has one layer, so 0 is the only source the second may name.
         return FileOf({Body(0, {{}}), Body(1, {{1, 0, {}}})});
     }},
    {"SourceTakenTwice",
     [] {
         return FileOf({Body(0, {{}}), Body(1, {{0, 0, {}}, {0, 0, {}}})});
     }},
    {"SourceOfAnotherSize",
     [] {
         // The second section agrees with itself at 150 x 64; it is the source's 100 rows that
         // don't fit.
         return FileOf({Body(0, {{}}), Body(1, {{0, 0, {}, W, 64}}, W, 64)});
     }},
    {"CommittedChangesDamaged",
     [] {
         // The commit record is complete here, so this isn't an append cut short: the reader must
         // refuse the file and not quietly return the earlier state.
         return FileOf({Body(0, {{}}), Body(1, {{0, 1, OneWord(5, 5)}})});
     }},
    // 64 layers of 65535 x 4096 without a tile: their grids alone are beyond the budget.
    {"GridsBeyondTheBudget",
     [] {
         // Each grid has 1024 x 64 = 65536 places, 4194304 for all the layers; at eight bytes a
         // place that is the whole 32 MiB. The file asking for it has about 1500 bytes.
         std::vector<TLayerSpec> layers(64, TLayerSpec{NoRecoverySource, 0, {}, 65535, 4096});
         return FileOf({Body(0, layers, 65535, 4096)});
     },
     true, 32ull * 1024 * 1024},
    {"TilesBeyondTheBudget",
     [] {
         // Nine bytes a tile in the file, TTile::Bytes each once read. The budget equals the three
         // tiles exactly, so whatever else the reading needs takes it over.
         return FileOf({Body(0, {{NoRecoverySource, 3,
                                  Concat(Concat(OneWord(0, 0), OneWord(1, 0)), OneWord(2, 0))}})});
     },
     true, 3 * TTile::Bytes},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RecoveryTilesHostile, testing::ValuesIn(Hostiles),
                         [](const auto& hostile) { return hostile.param.Name; });

// Snapshots of a stack taken before and after a small drawing differ by the tiles it drew on.
TEST(RecoveryTiles, SnapshotsOfAStackDifferByTheTilesDrawnOn) {
    TLayerStack stack;
    // 300 x 200 makes 5 columns and 4 rows of tiles, and the fill below draws on all 20.
    stack.Frame().Resize(300, 200);
    TTileCanvas& canvas = stack.GetLayer(0)->GetCanvas();
    canvas.Brush.SetColor(RGB(200, 30, 60));
    canvas.FillRect({0, 0, 300, 200});
    const TRecoveryState before = SnapshotDocument(stack);
    canvas.Brush.SetColor(RGB(10, 120, 130));
    // Columns and rows 70 to 79 lie inside tile (1, 1), which covers 64 to 127 both ways. A
    // rectangle across a multiple of 64 would change more than one tile.
    canvas.FillRect({70, 70, 80, 80});
    const TRecoveryState after = SnapshotDocument(stack);
    const TRecoveryChangeCost cost = RecoveryChangeCost(before, after);
    EXPECT_EQ(cost.Tiles, 20u);
    EXPECT_EQ(cost.ChangedTiles, 1u);
}

} // namespace
