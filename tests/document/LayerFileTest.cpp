// The layer file of the stack and the flattened screen the export writes: exact bytes,
// fitting to the canvas, damaged files, the backup and failed saves. The export's own file
// handling (pictures/PictureFile.h) is tested with the window (tests/ui/ExportByNameTest).

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "document/StackCompositor.h"

#include "ErrorText.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "platform/Errors.h"
#include "platform/LayerFile.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Teal = RGB(10, 20, 30);
constexpr TColor Olive = RGB(40, 50, 60);

// The flattened screen as the screen export writes it for a .bmp name: the platform's BMP.
TBytes ScreenBmp(const TLayerStack& stack) {
    TMemoryStream stream;
    FlatPicture(stack)->SaveToStream(stream);
    return stream.Bytes();
}

class LayerFileTest : public ::testing::Test {
protected:
    // A stack of the given canvas size with its one start layer.
    void MakeStack(int width, int height) {
        Stack = std::make_unique<TLayerStack>();
        Stack->Frame().Resize(width, height);
    }

    std::string Path(const std::string& name) const { return Dir.Path(name); }
    TImageLayer& Layer(int index) { return *Stack->GetLayer(index); }

    // What a load must leave alone when it fails.
    struct TState {
        int Count;
        int ItemIndex;
        std::vector<std::uint8_t> Visible;
        std::vector<std::vector<TColor>> Pixels;
        friend bool operator==(const TState&, const TState&) = default;
    };

    TState State() {
        TState state{Stack->Count(), Stack->ItemIndex(), {}, {}};
        for (int i = 0; i < Stack->Count(); ++i) {
            state.Visible.push_back(Layer(i).VisibleByte());
            state.Pixels.push_back(PixelsOf(*Layer(i).ToBitmap()));
        }
        return state;
    }

    TTempFolder Dir;
    std::unique_ptr<TLayerStack> Stack;
};

TEST_F(LayerFileTest, OneVisible3x2LayerIsThe83BytesOfTheLayout) {
    MakeStack(3, 2);
    Layer(0).GetCanvas().SetPixels(0, 0, Teal);
    Layer(0).GetCanvas().SetPixels(2, 1, Olive);
    SaveToFile(*Stack, Path("one.ilf"));

    TBytes expected = LayerFileBytes(1);
    expected.push_back(1);
    Append(expected, WrittenBmpHeader(3, 2, 24, 24));
    // Bottom row first, pixels blue, green, red, each row padded to 12 bytes.
    Append(expected, {0, 0, 1, 0, 0, 1, 60, 50, 40, 0, 0, 0});
    Append(expected, {30, 20, 10, 0, 0, 1, 0, 0, 1, 0, 0, 0});
    ASSERT_EQ(expected.size(), 83u);
    EXPECT_EQ(ReadFileBytes(Path("one.ilf")), expected);
}

// Saved and loaded into a fresh stack, every layer comes back with its pixels and its
// visibility byte; a stream is read from its position on.
TEST_F(LayerFileTest, SavedStackLoadsBackFromAFileAndFromAStream) {
    MakeStack(7, 5);
    Stack->AddLayer();
    Stack->AddLayer();
    const auto probe = MakeProbe(7, 5);
    Layer(0).GetCanvas().CopyRect(Stack->Frame().ClientRect(), probe->Canvas(),
                                  Stack->Frame().ClientRect());
    Layer(1).SetVisible(0);
    Layer(1).GetCanvas().SetPixels(6, 4, Teal);
    Layer(2).SetVisible(9);
    Layer(2).GetCanvas().SetPixels(0, 0, Olive);
    SaveToFile(*Stack, Path("round.ilf"));
    const TState saved = State();

    MakeStack(7, 5);
    ASSERT_TRUE(LoadFromFile(*Stack, Path("round.ilf")));
    EXPECT_TRUE(State() == saved);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Probe));

    MakeStack(7, 5);
    TBytes bytes{'x', 'y', 'z'};
    Append(bytes, ReadFileBytes(Path("round.ilf")));
    TMemoryStream stream(bytes);
    stream.SetPosition(3);
    LoadFromStream(*Stack, stream);
    EXPECT_TRUE(State() == saved);
    EXPECT_EQ(stream.Remaining(), 0);
}

// A count below zero is damage (LayerCountTest.cpp).
TEST_F(LayerFileTest, CountOfZeroLoadsAnEmptyStackAndKeepsTheIndex) {
    for (const std::int32_t count : {0}) {
        SCOPED_TRACE(count);
        MakeStack(3, 2);
        Stack->AddLayer();
        Stack->SetItemIndex(1);
        ASSERT_TRUE(WriteFileBytes(Path("empty.ilf"), LayerFileBytes(count)));
        EXPECT_TRUE(LoadFromFile(*Stack, Path("empty.ilf")));
        EXPECT_EQ(Stack->Count(), 0);
        EXPECT_EQ(Stack->ItemIndex(), 1);
        EXPECT_EQ(Stack->GetLayer(Stack->ItemIndex()), nullptr);
    }
}

// Any byte but 0 is visible and is written back as it was, until the visibility changes.
TEST_F(LayerFileTest, VisibilityByteIsKeptAsReadUntilChanged) {
    MakeStack(3, 2);
    const TBytes picture =
        PictureBytes(*MakePicture(3, 2, [](int x, int) { return x ? Teal : clKeyColor; }));
    TBytes file = LayerFileBytes(
        3, {LayerRecord(2, picture), LayerRecord(0, picture), LayerRecord(255, picture)});
    ASSERT_TRUE(WriteFileBytes(Path("in.ilf"), file));
    ASSERT_TRUE(LoadFromFile(*Stack, Path("in.ilf")));
    ASSERT_EQ(Stack->Count(), 3);
    EXPECT_TRUE(Layer(0).Visible());
    EXPECT_FALSE(Layer(1).Visible());
    EXPECT_TRUE(Layer(2).Visible());

    SaveToFile(*Stack, Path("out.ilf"));
    EXPECT_EQ(ReadFileBytes(Path("out.ilf")), file);

    Layer(0).SetVisible(1);
    SaveToFile(*Stack, Path("out.ilf"));
    file[4] = 1;
    EXPECT_EQ(ReadFileBytes(Path("out.ilf")), file);
}

// The picture takes the size of the largest record, or of the canvas when that is larger;
// every layer holds its record at the top-left and clKeyColor in the rest. The canvas keeps
// its size.
TEST_F(LayerFileTest, PictureTakesTheLargestRecordOrTheCanvas) {
    struct Record {
        int width, height;
        TPixelFormat format;
    };
    struct Case {
        std::vector<Record> records;
        int width, height;
    };
    const std::vector<Case> cases = {
        {{{2, 2, pf24bit}}, 4, 3},
        {{{4, 3, pf24bit}}, 4, 3},
        {{{6, 5, pf24bit}}, 6, 5},
        {{{3, 5, pf32bit}}, 4, 5},
        {{{1, 1, pf24bit}, {6, 2, pf24bit}, {3, 7, pf32bit}}, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.width << " x " << c.height);
        MakeStack(4, 3);
        TBytes file = LayerFileBytes(std::int32_t(c.records.size()));
        for (const Record& record : c.records)
            Append(file, LayerRecord(1, PictureBytes(*MakeProbe(record.width, record.height,
                                                                record.format))));
        ASSERT_TRUE(WriteFileBytes(Path("fit.ilf"), file));
        ASSERT_TRUE(LoadFromFile(*Stack, Path("fit.ilf")));
        EXPECT_EQ(Stack->Frame().ClientRect(), (TRect{0, 0, 4, 3}));
        EXPECT_EQ(Stack->PictureRect(), (TRect{0, 0, c.width, c.height}));
        EXPECT_EQ(Stack->WorkLayer().Width(), c.width);
        EXPECT_EQ(Stack->WorkLayer().Height(), c.height);
        ASSERT_EQ(Stack->Count(), int(c.records.size()));
        for (int i = 0; i < Stack->Count(); ++i) {
            SCOPED_TRACE(testing::Message() << "layer " << i);
            const Record& record = c.records[std::size_t(i)];
            const std::unique_ptr<TBitmap> bitmapCopy = Layer(i).ToBitmap();
            const TBitmap& bitmap = *bitmapCopy;
            ASSERT_EQ(bitmap.Width(), c.width);
            ASSERT_EQ(bitmap.Height(), c.height);
            EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
            EXPECT_TRUE(PixelsAre(bitmap, [&](int x, int y) {
                return x < record.width && y < record.height ? Probe(x, y) : clKeyColor;
            }));
        }
    }
}

// The reader finds the next record from the picture's own headers, also for a palette
// picture, whose rows are shorter than the canvas's and which brings a colour table.
TEST_F(LayerFileTest, PalettePictureRecordIsReadAndTheNextRecordFollows) {
    MakeStack(3, 2);
    TBytes palette = BmpHeader(3, 2, 8, 1, 2);
    Append(palette, {200, 100, 50, 0, 0, 0, 1, 0}); // entries 0 (50,100,200) and 1 (key colour)
    Append(palette, {1, 1, 0, 0});                  // bottom row: key, key, entry 0
    Append(palette, {0, 1, 0, 0});                  // top row: entry 0, key, entry 0
    const TBytes olive = PictureBytes(*MakePicture(3, 2, Solid(Olive)));
    ASSERT_TRUE(WriteFileBytes(
        Path("pal.ilf"), LayerFileBytes(2, {LayerRecord(1, palette), LayerRecord(0, olive)})));

    ASSERT_TRUE(LoadFromFile(*Stack, Path("pal.ilf")));
    ASSERT_EQ(Stack->Count(), 2);
    const TLegend legend{{'c', RGB(50, 100, 200)}, {'.', clKeyColor}};
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), *PictureFromText({"c.c", //
                                                                  "..c"},
                                                                 legend)));
    EXPECT_TRUE(Layer(0).Visible());
    EXPECT_TRUE(PixelsAre(*Layer(1).ToBitmap(), Olive));
    EXPECT_FALSE(Layer(1).Visible());
}

TEST_F(LayerFileTest, VisibilityByteAtTheEndReadsAsAnEmptyPicture) {
    MakeStack(3, 2);
    TBytes file =
        LayerFileBytes(2, {LayerRecord(1, PictureBytes(*MakePicture(3, 2, Solid(Teal))))});
    file.push_back(0);
    ASSERT_TRUE(WriteFileBytes(Path("short.ilf"), file));

    ASSERT_TRUE(LoadFromFile(*Stack, Path("short.ilf")));
    ASSERT_EQ(Stack->Count(), 2);
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), Teal));
    EXPECT_TRUE(PixelsAre(*Layer(1).ToBitmap(), clKeyColor));
    EXPECT_FALSE(Layer(1).Visible());
}

// A damaged file raises its error and leaves the stack exactly as it was; a count far
// beyond the records fails at the first missing one instead of adding layers.
TEST_F(LayerFileTest, DamagedFileIsRefusedAndTheStackIsUntouched) {
    const TBytes good =
        PictureBytes(*MakePicture(3, 2, [](int x, int) { return x ? Teal : Olive; }));
    TBytes noBm = good;
    noBm[1] = 'X';
    TBytes planes = good;
    planes[26] = 2;
    TBytes palette = BmpHeader(3, 2, 8, 1, 256);
    palette.resize(palette.size() + 10);

    struct Case {
        const char* name;
        TBytes bytes;
        std::string text;
    };
    const std::string read = "Stream read error";
    const std::string invalid = "Bitmap image is not valid";
    const std::vector<Case> cases = {
        {"empty file", {}, read},
        {"count cut short", {2, 0}, read},
        {"second record missing", LayerFileBytes(2, {LayerRecord(1, good)}), read},
        {"count far beyond the records", LayerFileBytes(MaxLayerCount, {LayerRecord(1, good)}),
         read},
        {"count above the layer limit", LayerFileBytes(MaxLayerCount + 1, {LayerRecord(1, good)}),
         "Picture has more than 4096 layers"},
        {"picture without BM", LayerFileBytes(1, {LayerRecord(1, noBm)}), invalid},
        {"planes not 1", LayerFileBytes(1, {LayerRecord(1, planes)}), invalid},
        {"absurd picture size", LayerFileBytes(1, {LayerRecord(1, BmpHeader(70000, 70000, 24))}),
         invalid},
        {"picture header cut short",
         LayerFileBytes(1, {LayerRecord(1, TBytes(good.begin(), good.begin() + 20))}), read},
        {"colour table cut short", LayerFileBytes(1, {LayerRecord(1, palette)}), read},
        {"last picture damaged", LayerFileBytes(2, {LayerRecord(1, good), LayerRecord(0, noBm)}),
         invalid},
    };
    MakeStack(3, 2);
    for (int i = 0; i < 3; ++i)
        Stack->AddLayer();
    Layer(0).GetCanvas().SetPixels(1, 1, Red);
    Layer(1).SetVisible(7);
    Layer(2).SetVisible(0);
    Stack->SetItemIndex(3);
    Stack->DeleteLayer(3); // the index now names no layer, which a load must keep too
    const TState before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(Path("bad.ilf"), c.bytes));
        EXPECT_EQ(ErrorText([&] { LoadFromFile(*Stack, Path("bad.ilf")); }), c.text);
        EXPECT_TRUE(State() == before);
    }
}

// Nothing but a regular file is loaded; a FIFO without a writer or an endless device is
// refused at once rather than read forever.
TEST_F(LayerFileTest, MissingFileFolderFifoOrDeviceLoadsNothing) {
    MakeStack(3, 2);
    Layer(0).GetCanvas().SetPixels(0, 0, Red);
    const TState before = State();
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.ilf")));
    ASSERT_EQ(mkfifo(Path("fifo.ilf").c_str(), 0600), 0);
    for (const std::string& name :
         {Path("folder.ilf"), Path("missing.ilf"), Path("fifo.ilf"), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LoadFromFile(*Stack, name));
        EXPECT_TRUE(State() == before);
    }
}

TEST_F(LayerFileTest, EachSaveKeepsThePreviousFileAsBackup) {
    MakeStack(3, 2);
    const std::string file = Path("a.ilf");
    const std::string backup = Path("a.ilf~");
    std::vector<TBytes> saved;
    for (const TColor colour : {Teal, Olive, Red}) {
        Layer(0).GetCanvas().SetPixels(1, 0, colour);
        SaveToFile(*Stack, file);
        saved.push_back(ReadFileBytes(file));
        if (saved.size() == 1)
            EXPECT_FALSE(std::filesystem::exists(backup));
        else
            EXPECT_EQ(ReadFileBytes(backup), saved[saved.size() - 2]);
    }
    EXPECT_NE(saved[1], saved[2]);
    // Nothing else was left beside them.
    EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"a.ilf", "a.ilf~"}));
}

// A save that cannot be done reports why, naming the file as given, and leaves every file
// there as it was, without a half-written one.
TEST_F(LayerFileTest, FailedSaveReportsAndChangesNoFile) {
    MakeStack(3, 2);
    Layer(0).GetCanvas().SetPixels(1, 1, Teal);
    const std::string plain = Path("plain");
    ASSERT_TRUE(WriteFileBytes(plain, {1, 2, 3}));
    ASSERT_TRUE(WriteFileBytes(Path("kept.ilf"), {4, 5, 6}));
    ASSERT_TRUE(WriteFileBytes(Path("kept.bmp"), {7, 8}));
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.ilf")));
    ASSERT_TRUE(std::filesystem::create_directory(Path("kept.ilf~")));
    const std::string isDir = std::strerror(EISDIR);
    const std::string notDir = std::strerror(ENOTDIR);
    const auto cannot = [](const std::string& name, const std::string& why) {
        return "Cannot create file \"" + name + "\". " + why;
    };

    struct Case {
        const char* name;
        std::string target;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"layer file onto a folder", Path("folder.ilf"), cannot(Path("folder.ilf"), isDir)},
        {"layer file below a plain file", plain + "/a.ilf", cannot(plain + "/a.ilf", notDir)},
        {"backup name is a folder", Path("kept.ilf"), cannot(Path("kept.ilf~"), isDir)},
    };
    const auto before = Dir.Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorText([&] { SaveToFile(*Stack, c.target); }), c.text);
        EXPECT_EQ(Dir.Snapshot(), before);
    }
}

// The disk fills up while the new file is written: the save fails, and the file and its
// backup stay as they were, with nothing half-written beside them.
TEST_F(LayerFileTest, SaveOntoAFullDiskKeepsFileAndBackup) {
    MakeStack(3, 2);
    const auto probe = MakeProbe(3, 2);
    Layer(0).GetCanvas().CopyRect(Stack->Frame().ClientRect(), probe->Canvas(),
                                  Stack->Frame().ClientRect());
    ASSERT_TRUE(WriteFileBytes(Path("a.ilf"), {1}));
    ASSERT_TRUE(WriteFileBytes(Path("a.ilf~"), {2}));
    const auto before = Dir.Snapshot();

    // The file needs more than 16 bytes. Nothing is checked while the limit holds, so that
    // a failure's report is not cut short by it.
    bool held = false;
    std::string layerFileError;
    {
        const TFileSizeLimit full(16);
        held = full.Held();
        layerFileError = ErrorText([&] { SaveToFile(*Stack, Path("a.ilf")); });
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(layerFileError, "Stream write error");
    EXPECT_EQ(Dir.Snapshot(), before);
}

// The export is the visible layers and a visible work layer over white, 32 bits a pixel
// with the fourth byte 0, rows bottom-up.
TEST_F(LayerFileTest, ScreenExportCompositesVisibleLayersOntoWhite) {
    MakeStack(3, 2);
    Stack->AddLayer();
    Stack->AddLayer();
    Layer(0).GetCanvas().SetPixels(0, 0, Teal);
    Layer(0).GetCanvas().SetPixels(1, 0, Teal);
    Layer(1).GetCanvas().SetPixels(1, 0, Red); // hidden below
    Layer(1).SetVisible(0);
    Layer(2).GetCanvas().SetPixels(2, 1, Olive);
    Stack->SetItemIndex(0);
    Stack->WorkLayer().SetVisible(1);
    Stack->WorkLayer().GetCanvas().SetPixels(0, 1, RGB(1, 2, 3));

    TBytes expected = WrittenBmpHeader(3, 2, 32, 24);
    Append(expected, {3, 2, 1, 0, 255, 255, 255, 0, 60, 50, 40, 0});
    Append(expected, {30, 20, 10, 0, 30, 20, 10, 0, 255, 255, 255, 0});
    EXPECT_EQ(ScreenBmp(*Stack), expected);
}

TEST_F(LayerFileTest, ExportOfNothingVisibleIsAllWhite) {
    struct Case {
        const char* name;
        bool hidden;
    };
    for (const Case c : {Case{"all hidden", true}, Case{"all transparent", false}}) {
        SCOPED_TRACE(c.name);
        MakeStack(5, 3);
        Stack->AddLayer();
        for (int i = 0; i < 2; ++i) {
            if (c.hidden) {
                Layer(i).GetCanvas().SetPixels(i, i, Red);
                Layer(i).SetVisible(0);
            }
        }
        const TBytes bytes = ScreenBmp(*Stack);
        ASSERT_EQ(bytes.size(), 54u + 4 * 5 * 3);
        for (std::size_t i = 54; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], (i - 54) % 4 == 3 ? 0 : 255) << i;
    }
}

// ---- The reader and writer under the stack ----------------------------------------------

// The layer limit: a file of MaxLayerCount layers reads whole; a count above it is refused
// on the count alone, with the stream left just after it, whatever records follow.
TEST(LayerFileReader, ACountAboveTheLayerLimitIsRefusedBeforeAnyRecordIsRead) {
    const TBytes pixel = PictureBytes(*MakeProbe(1, 1));
    const auto file = [&pixel](std::int32_t count, int records) {
        TBytes bytes = LayerFileBytes(count);
        for (int i = 0; i < records; ++i)
            Append(bytes, LayerRecord(1, pixel));
        return bytes;
    };
    const struct {
        const char* name;
        TBytes bytes;
        std::string error;
    } cases[] = {
        {"the limit", file(MaxLayerCount, MaxLayerCount), "no error"},
        {"one above it, every record there", file(MaxLayerCount + 1, MaxLayerCount + 1),
         "Picture has more than 4096 layers"},
        {"2^31 - 1 with one record", file(std::numeric_limits<std::int32_t>::max(), 1),
         "Picture has more than 4096 layers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream(c.bytes);
        std::vector<TLayerRecord> read;
        EXPECT_EQ(ErrorText([&] { read = ReadLayerFile(stream, 1, 1); }), c.error);
        if (c.error == "no error") {
            EXPECT_EQ(read.size(), std::size_t(MaxLayerCount));
            EXPECT_EQ(stream.Remaining(), 0);
        } else {
            EXPECT_TRUE(read.empty());
            EXPECT_EQ(stream.Position(), 4);
        }
    }
}

// A layer without pixels is written as a bare header and reads back empty, so the records
// after it are still found.
TEST(LayerFileReader, LayerWithoutPixelsKeepsTheFileReadable) {
    TBitmap empty;
    empty.SetSize(0, 5);
    const auto picture = MakeProbe(2, 2);
    const std::vector<TLayerSource> layers = {{0, &empty}, {1, picture.get()}};
    TMemoryStream stream;
    WriteLayerFile(stream, layers);
    EXPECT_EQ(stream.Size(), 4 + 1 + 54 + 1 + 54 + 16);

    stream.SetPosition(0);
    const std::vector<TLayerRecord> read = ReadLayerFile(stream, 2, 2);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Visible, 0);
    EXPECT_EQ(read[0].Bitmap->Width(), 2);
    EXPECT_EQ(read[0].Bitmap->Height(), 2);
    EXPECT_TRUE(PixelsAre(*read[0].Bitmap, clKeyColor));
    EXPECT_EQ(read[1].Visible, 1);
    EXPECT_TRUE(PixelsAre(*read[1].Bitmap, *picture));
    EXPECT_EQ(stream.Remaining(), 0);
}

// Each picture grows, anchored at the top-left, to at least the size asked for; one that is
// larger in a direction keeps all of it there.
TEST(LayerFileReader, PicturesGrowToTheSizeAskedForAndLargerOnesStayWhole) {
    const auto picture = MakeProbe(2, 2);
    const std::vector<TLayerSource> layers = {{1, picture.get()}};
    TMemoryStream stream;
    WriteLayerFile(stream, layers);
    const struct {
        int width, height;
        int grownWidth, grownHeight;
    } cases[] = {{0, 3, 2, 3}, {5, 1, 5, 2}, {2, 2, 2, 2}, {0, 0, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "asked for " << c.width << " x " << c.height);
        stream.SetPosition(0);
        const std::vector<TLayerRecord> read = ReadLayerFile(stream, c.width, c.height);
        ASSERT_EQ(read.size(), 1u);
        const TBitmap& bitmap = *read[0].Bitmap;
        EXPECT_EQ(bitmap.Width(), c.grownWidth);
        EXPECT_EQ(bitmap.Height(), c.grownHeight);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        EXPECT_TRUE(PixelsAre(
            bitmap, [](int x, int y) { return x < 2 && y < 2 ? Probe(x, y) : clKeyColor; }));
    }
}

} // namespace

// A file saved from a larger picture loads into a smaller canvas and saves back to the
// same bytes: nothing outside the canvas is lost. The export shows only the canvas.
TEST_F(LayerFileTest, AFileFromALargerPictureSavesBackByteForByteAndExportsTheCanvas) {
    TBytes file = LayerFileBytes(2);
    Append(file, LayerRecord(1, PictureBytes(*MakeProbe(9, 7))));
    Append(file, LayerRecord(0, PictureBytes(*MakeProbe(9, 7))));
    ASSERT_TRUE(WriteFileBytes(Path("large.ilf"), file));
    MakeStack(4, 3);
    ASSERT_TRUE(LoadFromFile(*Stack, Path("large.ilf")));
    SaveToFile(*Stack, Path("again.ilf"));
    EXPECT_EQ(ReadFileBytes(Path("again.ilf")), file);

    const TBytes screen = ScreenBmp(*Stack);
    ASSERT_GE(screen.size(), 54u);
    TBytes header(screen.begin(), screen.begin() + 54);
    EXPECT_EQ(header, WrittenBmpHeader(4, 3, 32, 4 * 4 * 3));
}

namespace {

// A record that declares rows but no columns (or columns but no rows) holds no pixels and
// so has no size to keep: it reads as the size asked for, as the writer would store it.
TEST(LayerFileReader, APictureWithoutPixelsTakesTheSizeAskedFor) {
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{6, 0}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        TMemoryStream stream(LayerFileBytes(1, {LayerRecord(1, BmpHeader(width, height, 24))}));
        const std::vector<TLayerRecord> read = ReadLayerFile(stream, 3, 2);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].Bitmap->BoundsRect(), (TRect{0, 0, 3, 2}));
        EXPECT_TRUE(PixelsAre(*read[0].Bitmap, clKeyColor));
    }
}

} // namespace

namespace {

// A file whose layers would hold more than the memory budget is refused as out of memory
// and the stack stays as it was: many records at the canvas's size, or one record so large
// that every layer would take its size.
TEST_F(LayerFileTest, AFileOverTheMemoryBudgetIsRefusedAndChangesNothing) {
    const auto small = PictureBytes(*MakeProbe(2, 2));
    TBytes many = LayerFileBytes(40);
    for (int i = 0; i < 40; ++i)
        Append(many, LayerRecord(1, small));
    TBytes wide = LayerFileBytes(3);
    Append(wide, LayerRecord(1, PictureBytes(*MakeProbe(200, 2))));
    Append(wide, LayerRecord(1, small));
    Append(wide, LayerRecord(1, small));
    for (const auto& [name, bytes] : {std::pair{"many.ilf", many}, std::pair{"wide.ilf", wide}}) {
        SCOPED_TRACE(name);
        MakeStack(20, 10);
        Layer(0).GetCanvas().SetPixels(1, 1, Red);
        const TState before = State();
        ASSERT_TRUE(WriteFileBytes(Path(name), bytes));
        // Room for a few canvas-sized layers, not for forty, nor for three 200 wide.
        const TMemoryBudget budget(4 * 20 * 10 * 3 + 1000);
        const std::string path = Path(name);
        EXPECT_EQ(ErrorText([&] { LoadFromFile(*Stack, path); }), "Out of memory");
        EXPECT_TRUE(State() == before);
    }
}

} // namespace
