// The layer file and the screen export: exact bytes, fitting to the canvas, damaged files,
// the backup and failed saves.

#include "platform/LayerFile.h"
#include "ImageLayerList.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Teal and Olive have three different channel values, so a swapped channel order shows up in an
// exact comparison: Teal has to appear in a file as 30, 20, 10 and Olive as 60, 50, 40, blue
// first.
constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Teal = RGB(10, 20, 30);
constexpr TColor Olive = RGB(40, 50, 60);

// Stores the low 16 bits, low byte first, and the casts drop whatever lies above: 0x1236 gives
// 0x36, 0x12. PutU32 relies on this when it passes its whole value here to store the lower half.
void PutU16(TBytes& bytes, std::uint32_t v) {
    bytes.push_back(std::uint8_t(v));
    bytes.push_back(std::uint8_t(v >> 8));
}

// Two halves, lower one first, so 54 becomes 54, 0, 0, 0. Signed counts and sizes arrive already
// cast to unsigned, which stores -1 as four bytes of 255.
void PutU32(TBytes& bytes, std::uint32_t v) {
    PutU16(bytes, v);
    PutU16(bytes, v >> 16);
}

void Append(TBytes& bytes, const TBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// The 54 header bytes of a BMP with the given fields; the caller appends table and pixels.
TBytes BmpHeader(std::int32_t width, std::int32_t height, int bitCount, int planes = 1,
                 std::uint32_t colorsUsed = 0) {
    // The order of the calls is the layout, since each one only appends: planes lands at offset
    // 26, the bits per pixel at 28 and the image size at 34. WrittenBmpHeader and the damaged-file
    // test change bytes at such offsets, so inserting a field here would make them hit the wrong
    // one.
    TBytes b{'B', 'M'};
    PutU32(b, 0); // bfSize: not used by the reader
    PutU32(b, 0);
    // The pixel offset stays 54 even when a caller appends a colour table. In the palette test the
    // pixels therefore start 8 bytes later than stated here, and the reader has to allow for the
    // table itself.
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, std::uint32_t(width));
    PutU32(b, std::uint32_t(height));
    PutU16(b, std::uint32_t(planes));
    PutU16(b, std::uint32_t(bitCount));
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, colorsUsed);
    PutU32(b, 0);
    return b;
}

// The header exactly as the writer stores it: bfSize = 54 + imageSize, biSizeImage =
// imageSize, everything else as BmpHeader.
TBytes WrittenBmpHeader(std::int32_t width, std::int32_t height, int bitCount,
                        std::uint32_t imageSize) {
    TBytes b = BmpHeader(width, height, bitCount);
    // Overwrites four bytes in place, low byte first, so the header keeps its length of 54. For a
    // 3 x 2 picture of 24 bits, imageSize is 24 and the field at offset 2 becomes 78.
    const auto patch = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    patch(2, 54 + imageSize);
    patch(34, imageSize);
    return b;
}

// A bitmap whose pixel (x, y) has colour(x, y).
std::unique_ptr<TBitmap> MakePicture(int width, int height, TPixelFormat format,
                                     const std::function<TColor(int, int)>& colour) {
    // Each pixel is painted explicitly, so the result does not depend on what SetSize leaves in a
    // new bitmap. The returned pointer owns the bitmap; a test that passes on its raw address must
    // keep the pointer alive meanwhile.
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(format);
    picture->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->PutPixel(x, y, colour(x, y));
    return picture;
}

// Takes the picture part of a record from the program's own writer. Tests that build files this
// way check how records are combined and read; the exact bytes are pinned separately, by the
// comparisons with WrittenBmpHeader.
TBytes PictureBytes(const TBitmap& picture) {
    TMemoryStream stream;
    picture.SaveToStream(stream);
    return stream.Bytes();
}

TBytes Count(std::int32_t count) {
    TBytes b;
    PutU32(b, std::uint32_t(count));
    return b;
}

// Goes row by row from the top, left to right, so pixel (x, y) of a bitmap of width w is element y
// * w + x. This is the reverse of the row order in the file, which starts at the bottom.
std::vector<TColor> PixelsOf(const TBitmap& bitmap) {
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            pixels.push_back(bitmap.GetPixel(x, y));
    return pixels;
}

// A file that cannot be opened gives the same empty result as an empty file. Compared with
// expected content that is not empty, a missing file thus fails as a difference in bytes.
TBytes ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return TBytes(data.begin(), data.end());
}

// ASSERT_TRUE returns from the function it stands in, which is why this one is void; the calling
// test is marked as failed but carries on. Truncating matters because several tests write files of
// different length under one name in a loop.
void WriteAll(const QString& path, const TBytes& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Every entry under dir with its content ("<dir>" for folders), to show that a failed
// save left nothing behind and changed nothing.
std::map<QString, QByteArray> Tree(const QString& dir) {
    // The map is sorted by path, so two snapshots compare equal whatever order the iterator
    // delivers the entries in.
    std::map<QString, QByteArray> tree;
    // Hidden and system entries are included, since a leftover temporary file with a leading dot
    // would otherwise go unnoticed.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // The folder test has to come first: opening a folder as a file fails, and it would then
        // be recorded as unreadable. Keeping the two apart also shows a file that was replaced by
        // a folder.
        tree[path] = it.fileInfo().isDir()            ? QByteArray("<dir>")
                     : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                      : QByteArray("<unreadable>");
    }
    return tree;
}

// Only EPlatformError becomes text. Another exception type passes through and fails the test by
// itself, and an action that wrongly succeeds yields "no error", which then shows up in the failed
// comparison.
std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return "no error";
}

// Googletest creates a new fixture for each test, so each one starts with its own empty folder and
// no stack. A test must call MakeStack before it uses Stack or Layer. Members are destroyed in
// reverse order, so the stack goes before the folder, which QTemporaryDir then removes.
class LayerFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    // A shown stack control of the given client size with its one start layer.
    void MakeStack(int width, int height) {
        // Assigning replaces the stack of an earlier call, so a loop can call this again to start
        // each round with fresh layers.
        Stack = std::make_unique<TImageLayerList>();
        Stack->resize(width, height);
        Stack->show();
        // The size is checked only once the window is exposed, because a window system may give a
        // top-level window another size than requested. The tests count on the exact size: it
        // decides how many bytes are written and how pictures are fitted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Stack.get()));
        ASSERT_EQ(Stack->width(), width);
        ASSERT_EQ(Stack->height(), height);
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // The index must name an existing layer, because the pointer is dereferenced unchecked and
    // GetLayer returns null for an index without one.
    TImageLayer& Layer(int index) { return *Stack->GetLayer(index); }

    // What a load must leave alone when it fails.
    struct TState {
        // Holds copies of the values and no pointers to layers, so a state taken before a load
        // stays comparable even if the load replaces the layers.
        int Count;
        int ItemIndex;
        // The raw bytes rather than true or false: a layer stored with 7 that came back as 1 would
        // still be visible, yet counts as a change.
        std::vector<std::uint8_t> Visible;
        std::vector<std::vector<TColor>> Pixels;
        friend bool operator==(const TState&, const TState&) = default;
    };

    // Reads ItemIndex as it stands and never uses it to fetch a layer, so a state can also be
    // taken while the index names none.
    TState State() {
        TState state{Stack->Count(), Stack->ItemIndex(), {}, {}};
        for (int i = 0; i < Stack->Count(); ++i) {
            state.Visible.push_back(Layer(i).VisibleByte());
            state.Pixels.push_back(PixelsOf(Layer(i).Bitmap()));
        }
        return state;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TImageLayerList> Stack;
};

// The total is 4 bytes of count, 1 of visibility, 54 of header and 24 of pixels. A row of three
// pixels takes 9 bytes, padded to 12, and there are two rows.
TEST_F(LayerFileTest, OneVisible3x2LayerIsThe83BytesOfTheLayout) {
    MakeStack(3, 2);
    Layer(0).GetCanvas().SetPixels(0, 0, Teal);
    Layer(0).GetCanvas().SetPixels(2, 1, Olive);
    Stack->SaveToFile(Path("one.ilf"));

    TBytes expected = Count(1);
    expected.push_back(1);
    Append(expected, WrittenBmpHeader(3, 2, 24, 24));
    // Bottom row first, pixels blue, green, red, each row padded to 12 bytes.
    Append(expected, {0, 0, 1, 0, 0, 1, 60, 50, 40, 0, 0, 0});
    // The top row holds Teal at x = 0 and then two untouched pixels, which are stored in the key
    // colour as 0, 0, 1.
    Append(expected, {30, 20, 10, 0, 0, 1, 0, 0, 1, 0, 0, 0});
    ASSERT_EQ(expected.size(), 83u);
    EXPECT_EQ(ReadAll(Path("one.ilf")), expected);
}

TEST_F(LayerFileTest, CountOfZeroOrBelowLoadsAnEmptyStackAndKeepsTheIndex) {
    // The smallest 32-bit value is included because negating it, or subtracting from it, would
    // overflow; it has to be treated as plainly as 0.
    for (const std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(count);
        MakeStack(3, 2);
        Stack->AddLayer();
        // With two layers, index 1 is valid before the load. Afterwards it is still 1 although no
        // layer is left, so code that uses the index must expect GetLayer to return null.
        Stack->SetItemIndex(1);
        WriteAll(Path("empty.ilf"), Count(count));
        EXPECT_TRUE(Stack->LoadFromFile(Path("empty.ilf")));
        EXPECT_EQ(Stack->Count(), 0);
        EXPECT_EQ(Stack->ItemIndex(), 1);
        EXPECT_EQ(Stack->GetLayer(Stack->ItemIndex()), nullptr);
    }
}

// Any byte but 0 is visible and is written back as it was, until the visibility changes.
TEST_F(LayerFileTest, VisibilityByteIsKeptAsReadUntilChanged) {
    MakeStack(3, 2);
    const auto picture =
        MakePicture(3, 2, pf24bit, [](int x, int) { return x ? Teal : clKeyColor; });
    TBytes file = Count(3);
    // 2 and 255 both count as visible but differ from 1, so a reader that reduced the byte to true
    // or false would fail the comparison of the saved file below.
    for (const std::uint8_t visible : {2, 0, 255}) {
        file.push_back(visible);
        Append(file, PictureBytes(*picture));
    }
    WriteAll(Path("in.ilf"), file);
    ASSERT_TRUE(Stack->LoadFromFile(Path("in.ilf")));
    ASSERT_EQ(Stack->Count(), 3);
    EXPECT_TRUE(Layer(0).Visible());
    EXPECT_FALSE(Layer(1).Visible());
    EXPECT_TRUE(Layer(2).Visible());

    Stack->SaveToFile(Path("out.ilf"));
    EXPECT_EQ(ReadAll(Path("out.ilf")), file);

    // The first layer is visible already, but setting it explicitly replaces its stored 2 by 1. In
    // the file that is offset 4, right after the count; the 255 of the third layer has to survive.
    Layer(0).SetVisible(1);
    Stack->SaveToFile(Path("out.ilf"));
    file[4] = 1;
    EXPECT_EQ(ReadAll(Path("out.ilf")), file);
}

// Every layer takes the canvas's size: smaller pictures leave key-colour margins at the
// right and bottom, larger ones are cropped there.
TEST_F(LayerFileTest, PicturesAreFittedToTheCanvasAtTheTopLeft) {
    MakeStack(4, 3);
    // The largest values, 5 * 30 = 150 and 4 * 40 = 160, fit a byte, so no two pixels share a
    // colour. The constant blue of 7 keeps them apart from the key colour, whose blue is 0, so a
    // margin cannot pass for picture content.
    const auto colour = [](int x, int y) {
        return RGB(std::uint8_t(x * 30), std::uint8_t(y * 40), 7);
    };
    struct Case {
        int width, height;
        TPixelFormat format;
    };
    // The sizes cover a picture smaller both ways, larger both ways, an exact fit, and one that is
    // narrower but taller. For that 3 x 5 picture on the 4 x 3 canvas, column 3 becomes margin
    // while rows 3 and 4 are cropped. Its 32-bit format must also end up as 24 bits.
    const std::vector<Case> cases = {
        {2, 2, pf24bit}, {6, 5, pf24bit}, {4, 3, pf24bit}, {3, 5, pf32bit}, {1, 1, pf24bit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        TBytes file = Count(1);
        file.push_back(1);
        Append(file, PictureBytes(*MakePicture(c.width, c.height, c.format, colour)));
        WriteAll(Path("fit.ilf"), file);
        ASSERT_TRUE(Stack->LoadFromFile(Path("fit.ilf")));
        ASSERT_EQ(Stack->Count(), 1);
        const TBitmap& bitmap = Layer(0).Bitmap();
        ASSERT_EQ(bitmap.Width(), 4);
        ASSERT_EQ(bitmap.Height(), 3);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(bitmap.GetPixel(x, y),
                          x < c.width && y < c.height ? colour(x, y) : clKeyColor)
                    << x << "," << y;
    }
}

// The reader finds the next record from the picture's own headers, also for a palette
// picture, whose rows are shorter than the canvas's and which brings a colour table.
TEST_F(LayerFileTest, PalettePictureRecordIsReadAndTheNextRecordFollows) {
    MakeStack(3, 2);
    TBytes file = Count(2);
    file.push_back(1);
    // Two colours used means a table of 2 * 4 = 8 bytes. A reader that assumed the full 256
    // entries of an 8-bit picture would run past the end of the file.
    Append(file, BmpHeader(3, 2, 8, 1, 2));
    Append(file, {200, 100, 50, 0, 0, 0, 1, 0}); // entries 0 (50,100,200) and 1 (key colour)
    // Each pixel is one byte holding a table index, so a row has 3 bytes and one of padding,
    // against 12 bytes for a canvas row.
    Append(file, {1, 1, 0, 0});                  // bottom row: key, key, entry 0
    Append(file, {0, 1, 0, 0});                  // top row: entry 0, key, entry 0
    file.push_back(0);
    Append(file, PictureBytes(*MakePicture(3, 2, pf24bit, [](int, int) { return Olive; })));
    WriteAll(Path("pal.ilf"), file);

    ASSERT_TRUE(Stack->LoadFromFile(Path("pal.ilf")));
    ASSERT_EQ(Stack->Count(), 2);
    const TColor c = RGB(50, 100, 200);
    EXPECT_EQ(PixelsOf(Layer(0).Bitmap()),
              (std::vector<TColor>{c, clKeyColor, c, clKeyColor, clKeyColor, c}));
    EXPECT_TRUE(Layer(0).Visible());
    // This holds only if the first picture was consumed to the byte: 54 of header, 8 of table and
    // 8 of pixels. One byte off and the next visibility byte and header would be misread.
    EXPECT_EQ(PixelsOf(Layer(1).Bitmap()), std::vector<TColor>(6, Olive));
    EXPECT_FALSE(Layer(1).Visible());
}

// The second record ends right after its visibility byte. That loads as a layer filled with the
// key colour, whereas a record missing entirely, or a picture header that has begun and breaks
// off, is an error in the damaged-file test.
TEST_F(LayerFileTest, VisibilityByteAtTheEndReadsAsAnEmptyPicture) {
    MakeStack(3, 2);
    TBytes file = Count(2);
    file.push_back(1);
    Append(file, PictureBytes(*MakePicture(3, 2, pf24bit, [](int, int) { return Teal; })));
    file.push_back(0);
    WriteAll(Path("short.ilf"), file);

    ASSERT_TRUE(Stack->LoadFromFile(Path("short.ilf")));
    ASSERT_EQ(Stack->Count(), 2);
    EXPECT_EQ(PixelsOf(Layer(0).Bitmap()), std::vector<TColor>(6, Teal));
    EXPECT_EQ(PixelsOf(Layer(1).Bitmap()), std::vector<TColor>(6, clKeyColor));
    EXPECT_FALSE(Layer(1).Visible());
}

// A damaged file raises its error and leaves the stack exactly as it was; a count far
// beyond the records fails at the first missing one instead of adding layers.
TEST_F(LayerFileTest, DamagedFileIsRefusedAndTheStackIsUntouched) {
    const TBytes good =
        PictureBytes(*MakePicture(3, 2, pf24bit, [](int x, int) { return x ? Teal : Olive; }));
    const auto record = [](std::uint8_t visible, const TBytes& picture) {
        TBytes r{visible};
        Append(r, picture);
        return r;
    };
    // The count is given separately from the records, so a file can promise more of them than it
    // holds.
    const auto file = [](std::int32_t count, std::initializer_list<TBytes> records) {
        TBytes f = Count(count);
        for (const TBytes& r : records)
            Append(f, r);
        return f;
    };
    // Offset 1 is the M of the signature, and offset 26 below is the low byte of the planes field,
    // so each copy is wrong in one byte only.
    TBytes noBm = good;
    noBm[1] = 'X';
    TBytes planes = good;
    planes[26] = 2;
    // Announces 256 table entries, which is 1024 bytes, but only 10 follow.
    TBytes palette = BmpHeader(3, 2, 8, 1, 256);
    palette.resize(palette.size() + 10);

    struct Case {
        const char* name;
        TBytes bytes;
        std::string text;
    };
    const std::string read = "Stream read error";
    const std::string invalid = "Bitmap image is not valid";
    // The expected text tells which check must fire. A 70000 x 70000 picture of 24 bits would take
    // 14.7 billion bytes, and it has to be refused as invalid although its pixels are missing too,
    // so its size is judged before they are read. In the last case one good record precedes the
    // bad one, which catches a load that changes the stack while it is still reading.
    const std::vector<Case> cases = {
        {"empty file", {}, read},
        {"count cut short", {2, 0}, read},
        {"second record missing", file(2, {record(1, good)}), read},
        {"count far beyond the records", file(0x7FFFFFFF, {record(1, good)}), read},
        {"picture without BM", file(1, {record(1, noBm)}), invalid},
        {"planes not 1", file(1, {record(1, planes)}), invalid},
        {"absurd picture size", file(1, {record(1, BmpHeader(70000, 70000, 24))}), invalid},
        {"picture header cut short", file(1, {record(1, TBytes(good.begin(), good.begin() + 20))}),
         read},
        {"colour table cut short", file(1, {record(1, palette)}), read},
        {"last picture damaged", file(2, {record(1, good), record(0, noBm)}), invalid},
    };
    // One start layer and three more make four; deleting index 3 leaves three. The painted pixel,
    // the bytes 7 and 0 and the dangling index give the layers differences that a partial load or
    // a reset would erase.
    MakeStack(3, 2);
    for (int i = 0; i < 3; ++i)
        Stack->AddLayer();
    Layer(0).GetCanvas().SetPixels(1, 1, Red);
    Layer(1).SetVisible(7);
    Layer(2).SetVisible(0);
    Stack->SetItemIndex(3);
    Stack->DeleteLayer(3); // the index now names no layer, which a load must keep too
    const TState before = State();
    // The stack is not rebuilt between cases, and each is compared with the state from before the
    // first one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path("bad.ilf"), c.bytes);
        EXPECT_EQ(ErrorText([&] { Stack->LoadFromFile(Path("bad.ilf")); }), c.text);
        EXPECT_TRUE(State() == before);
    }
}

TEST_F(LayerFileTest, MissingFileOrFolderLoadsNothing) {
    MakeStack(3, 2);
    Layer(0).GetCanvas().SetPixels(0, 0, Red);
    const TState before = State();
    // A folder exists under the name but cannot be read as a file, so both names have to give
    // false instead of raising an error as a damaged file does.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.ilf"));
    for (const char* name : {"folder.ilf", "missing.ilf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Stack->LoadFromFile(Path(name)));
        EXPECT_TRUE(State() == before);
    }
}

TEST_F(LayerFileTest, EachSaveKeepsThePreviousFileAsBackup) {
    MakeStack(3, 2);
    const QString file = Path("a.ilf");
    const QString backup = Path("a.ilf~");
    std::vector<TBytes> saved;
    // A different colour each time makes the three files differ. The first save has nothing to
    // back up, the second leaves the first file as the backup, and the third replaces that backup
    // with the second file.
    for (const TColor colour : {Teal, Olive, Red}) {
        Layer(0).GetCanvas().SetPixels(1, 0, colour);
        Stack->SaveToFile(file);
        saved.push_back(ReadAll(file));
        if (saved.size() == 1)
            EXPECT_FALSE(QFile::exists(backup));
        else
            EXPECT_EQ(ReadAll(backup), saved[saved.size() - 2]);
    }
    // If these two files were equal, the last backup check would pass even when the backup held
    // the new content.
    EXPECT_NE(saved[1], saved[2]);
    // Nothing else was left beside them.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.ilf", "a.ilf~"}));
}

// A save that cannot be done reports why, naming the file as given, and leaves every file
// there as it was, without a half-written one.
TEST_F(LayerFileTest, FailedSaveReportsAndChangesNoFile) {
    MakeStack(3, 2);
    Layer(0).GetCanvas().SetPixels(1, 1, Teal);
    const QString plain = Path("plain");
    // A plain file standing where the target paths need a folder, which makes the system answer
    // ENOTDIR.
    WriteAll(plain, {1, 2, 3});
    WriteAll(Path("kept.ilf"), {4, 5, 6});
    WriteAll(Path("kept.bmp"), {7, 8});
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.ilf"));
    // Occupies the name that a save of kept.ilf needs for its backup. The error then names the
    // backup path, not the target, and kept.ilf has to keep its old three bytes.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("kept.ilf~"));
    const std::string isDir = std::strerror(EISDIR);
    const std::string notDir = std::strerror(ENOTDIR);
    const auto cannot = [](const QString& name, const std::string& why) {
        return "Cannot create file \"" + name.toStdString() + "\". " + why;
    };

    struct Case {
        const char* name;
        QString target;
        bool layerFile;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"layer file onto a folder", Path("folder.ilf"), true, cannot(Path("folder.ilf"), isDir)},
        {"picture onto a folder", Path("folder.ilf"), false, cannot(Path("folder.ilf"), isDir)},
        {"layer file below a plain file", plain + "/a.ilf", true, cannot(plain + "/a.ilf", notDir)},
        {"picture below a plain file", plain + "/a.bmp", false, cannot(plain + "/a.bmp", notDir)},
        {"backup name is a folder", Path("kept.ilf"), true, cannot(Path("kept.ilf~"), isDir)},
    };
    // Taken once, after the whole setup, so a leftover from one case also fails the cases after
    // it.
    const auto before = Tree(Dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorText([&] {
                      if (c.layerFile)
                          Stack->SaveToFile(c.target);
                      else
                          Stack->SaveImageToFile(c.target);
                  }),
                  c.text);
        EXPECT_TRUE(Tree(Dir.path()) == before);
    }
}

// Permission bits do not stop root, so this case runs only for other users.
TEST_F(LayerFileTest, SaveIntoReadOnlyFolderKeepsFileAndBackup) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    MakeStack(3, 2);
    const QString folder = Path("ro");
    ASSERT_TRUE(QDir(Dir.path()).mkdir("ro"));
    WriteAll(folder + "/a.ilf", {1});
    WriteAll(folder + "/a.ilf~", {2});
    WriteAll(folder + "/a.bmp", {3});
    // Without write permission on the folder, nothing in it can be created, renamed or removed,
    // but the files keep their own permissions. A save that wrote straight into the existing a.ilf
    // could therefore succeed, and would show here as a missing error and a changed tree.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const auto before = Tree(folder);
    const std::string denied = std::strerror(EACCES);
    EXPECT_EQ(ErrorText([&] { Stack->SaveToFile(folder + "/a.ilf"); }),
              "Cannot create file \"" + (folder + "/a.ilf").toStdString() + "\". " + denied);
    EXPECT_EQ(ErrorText([&] { Stack->SaveImageToFile(folder + "/a.bmp"); }),
              "Cannot create file \"" + (folder + "/a.bmp").toStdString() + "\". " + denied);
    EXPECT_TRUE(Tree(folder) == before);
    // Gives the permission back so that the temporary folder can delete its content at the end.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    // With this layer hidden, Teal from layer 0 has to show at (1, 0), not Red.
    Layer(1).SetVisible(0);
    Layer(2).GetCanvas().SetPixels(2, 1, Olive);
    Stack->SetItemIndex(0);
    Stack->WorkLayer().SetVisible(1);
    Stack->WorkLayer().GetCanvas().SetPixels(0, 1, RGB(1, 2, 3));
    Stack->SaveImageToFile(Path("screen.bmp"));

    // Three pixels of 4 bytes make rows of 12 with no padding, 24 bytes in all. The bottom row is
    // the work layer's pixel, white, Olive; the top row is Teal, Teal, white.
    TBytes expected = WrittenBmpHeader(3, 2, 32, 24);
    Append(expected, {3, 2, 1, 0, 255, 255, 255, 0, 60, 50, 40, 0});
    Append(expected, {30, 20, 10, 0, 30, 20, 10, 0, 255, 255, 255, 0});
    EXPECT_EQ(ReadAll(Path("screen.bmp")), expected);
}

TEST_F(LayerFileTest, ExportOfNothingVisibleIsAllWhite) {
    struct Case {
        const char* name;
        bool hidden;
    };
    // Two ways to show nothing: painted layers that are switched off, and visible layers on which
    // nothing was painted. The first would leave red pixels if visibility were ignored, the second
    // would export the key colour if it were not treated as transparent.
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
        Stack->SaveImageToFile(Path("white.bmp"));
        const TBytes bytes = ReadAll(Path("white.bmp"));
        ASSERT_EQ(bytes.size(), 54u + 4 * 5 * 3);
        // Offset 54 is the first blue byte, so a remainder of 3 picks the unused fourth byte of
        // each pixel, which is 0 even on white.
        for (std::size_t i = 54; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], (i - 54) % 4 == 3 ? 0 : 255) << i;
    }
}

// The reader itself, without a window.

// A layer without pixels is written as a bare header and reads back empty, so the records
// after it are still found.
TEST(LayerFileReader, LayerWithoutPixelsKeepsTheFileReadable) {
    TBitmap empty;
    empty.SetSize(0, 5);
    const auto picture = MakePicture(2, 2, pf24bit, [](int x, int y) { return RGB(x, y, 9); });
    const std::vector<TLayerSource> layers = {{0, &empty}, {1, picture.get()}};
    TMemoryStream stream;
    WriteLayerFile(stream, layers);
    // The empty layer adds only its visibility byte and a header. The 2 x 2 picture adds 16 bytes
    // of pixels, since its rows of 6 bytes are padded to 8.
    EXPECT_EQ(stream.Size(), 4 + 1 + 54 + 1 + 54 + 16);

    stream.SetPosition(0);
    const std::vector<TLayerRecord> read = ReadLayerFile(stream, 2, 2);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Visible, 0);
    // A picture without pixels still becomes a bitmap of the full canvas size, 2 x 2, filled with
    // the key colour.
    EXPECT_EQ(PixelsOf(*read[0].Bitmap), std::vector<TColor>(4, clKeyColor));
    EXPECT_EQ(read[1].Visible, 1);
    EXPECT_EQ(PixelsOf(*read[1].Bitmap), PixelsOf(*picture));
    EXPECT_EQ(stream.Remaining(), 0);
}

TEST(LayerFileReader, ZeroSizedCanvasTakesNoPixels) {
    const auto picture = MakePicture(2, 2, pf24bit, [](int, int) { return Red; });
    const std::vector<TLayerSource> layers = {{1, picture.get()}};
    TMemoryStream stream;
    WriteLayerFile(stream, layers);
    stream.SetPosition(0);
    // The canvas has no width, but the 2 x 2 picture in the stream still has its pixels. The
    // record is kept, with a bitmap of exactly the requested 0 x 3.
    const std::vector<TLayerRecord> read = ReadLayerFile(stream, 0, 3);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Bitmap->Width(), 0);
    EXPECT_EQ(read[0].Bitmap->Height(), 3);
}

} // namespace
