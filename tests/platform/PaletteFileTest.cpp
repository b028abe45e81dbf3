/*
 * Checks reading and writing of GIMP palette text, first on strings in memory and then through
 * files on disk. Tables of named cases feed the parser: accepted texts are compared as whole
 * palettes, refused ones by their exact error message. The writer is held to its exact output, and
 * that output goes back through the parser to show that name and colours survive. The file test
 * reuses the string writer as its yardstick for the saved bytes, then loads them again.
 */
#include "platform/PaletteFile.h"

#include "FileBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

std::string Text(const TBytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

TBytes Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Turns the outcome of a parse into a string, so that a refusal can be compared like a value. An
// accepted text gives "taken", which equals no expected message and so fails the comparison. An
// exception of another type is not caught here and fails the calling test.
std::string Refusal(std::string_view text) {
    try {
        ParseGimpPalette(text);
    } catch (const EInvalidPalette& error) {
        return error.what();
    }
    return "taken";
}

} // namespace

// What other programs write: a header with a name and columns, comments, blank lines, tabs
// and names after the values, CR LF line ends, a byte order mark.
TEST(GimpPalette, ReadsWhatOtherProgramsWrite) {
    const struct {
        const char* name;
        std::string text;
        TPaletteFile expected;
    } cases[] = {
        {"GIMP's own",
         "GIMP Palette\nName: Sea\nColumns: 4\n#\n  0  64 128\tDeep\n 32 160 255\tShallow\n",
         {"Sea", {RGB(0, 64, 128), RGB(32, 160, 255)}}},
        {"no name, no columns, no entry names",
         "GIMP Palette\n255 0 0\n0 255 0\n0 0 255\n",
         {"", {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}}},
        {"CR LF, comments and blank lines anywhere, no last line end",
         "GIMP Palette\r\n# made by hand\r\n\r\n1 2 3 one two\r\n\t# again\r\n   \r\n4\t5\t6",
         {"", {RGB(1, 2, 3), RGB(4, 5, 6)}}},
        {"a carriage return inside the name line",
         "GIMP Palette\nName: two\rparts \r\r\n10 20 30\n",
         {"two parts", {RGB(10, 20, 30)}}},
        {"a byte order mark",
         "\xEF\xBB\xBFGIMP Palette\nName: Marked\n10 20 30\n",
         {"Marked", {RGB(10, 20, 30)}}},
        {"the key colour and its neighbours are colours like any other",
         "GIMP Palette\n1 0 0\n0 0 1\n",
         {"", {clKeyColor, RGB(0, 0, 1)}}},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, since the expectation below is the same line
        // for every case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseGimpPalette(c.text), c.expected);
    }
}

TEST(GimpPalette, RefusesWhatIsNoPaletteNamingTheLine) {
    const struct {
        const char* name;
        // Holds a std::string because the binary case contains a zero byte; its explicit length of
        // 17, 13 for the header line and 4 for the junk, keeps the bytes from the zero on.
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", "Palette file is not valid: the file is empty"},
        {"another header", "JASC-PAL\n0100\n1\n0 0 0\n",
         "Palette file is not valid: the first line is not \"GIMP Palette\""},
        {"a header only", "GIMP Palette\nName: Nothing\n#\n",
         "Palette file is not valid: the file holds no colour"},
        {"a value above 255", "GIMP Palette\n0 0 0\n12 256 0\n",
         "Palette file is not valid: line 3: a colour value is outside 0..255"},
        {"a huge value", "GIMP Palette\n99999999999999999999 0 0\n",
         "Palette file is not valid: line 2: a colour value is outside 0..255"},
        {"a negative value", "GIMP Palette\n-1 0 0\n",
         "Palette file is not valid: line 2: not a colour, a comment or a header line"},
        {"two values", "GIMP Palette\n\n10 20\n",
         "Palette file is not valid: line 3: not a colour, a comment or a header line"},
        {"letters glued to a value", "GIMP Palette\n10 20 30x\n",
         "Palette file is not valid: line 2: not a colour, a comment or a header line"},
        {"hexadecimal", "GIMP Palette\n#ff0000\nff 00 00\n",
         "Palette file is not valid: line 3: not a colour, a comment or a header line"},
        {"binary junk", std::string("GIMP Palette\n\x01\x02\0\xff", 17),
         "Palette file is not valid: line 2: not a colour, a comment or a header line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(c.text), c.message);
    }
}

// The bytes written, byte for byte, and what they read back as.
TEST(GimpPalette, WritesGimpsLayoutAndReadsItBackEqual) {
    const TPaletteFile palette{"Mine", {RGB(0, 64, 128), clWhite, clKeyColor}};
    // The column count is passed beside the palette, not in it, so the comparison after parsing
    // covers name and colours only.
    const std::string text = FormatGimpPalette(palette, 14);
    EXPECT_EQ(text, "GIMP Palette\n"
                    "Name: Mine\n"
                    "Columns: 14\n"
                    "#\n"
                    "  0  64 128\t#004080\n"
                    "255 255 255\t#ffffff\n"
                    "  1   0   0\t#010000\n");
    EXPECT_EQ(ParseGimpPalette(text), palette);
    // An empty name and a column count of 0 each leave out their header line, while the "#" line
    // stays.
    EXPECT_EQ(FormatGimpPalette({"", {clBlack}}, 0), "GIMP Palette\n#\n  0   0   0\t#000000\n");
    // A name from a file name may hold line ends.
    EXPECT_EQ(ParseGimpPalette(FormatGimpPalette({"two\nlines\r", {clBlack}}, 0)),
              (TPaletteFile{"two lines", {clBlack}}));
}

TEST(GimpPaletteFile, SavesAndLoadsAFileAndRefusesAnOversizedOne) {
    TTempFolder dir;
    const std::string name = dir.Path("sea.gpl");
    const TPaletteFile palette{"Sea", {RGB(1, 2, 3), RGB(250, 251, 252)}};
    SaveGimpPalette(name, palette, 2);
    EXPECT_EQ(Text(ReadFileBytes(name)), FormatGimpPalette(palette, 2));
    EXPECT_EQ(LoadGimpPalette(name), palette);
    // Has to run before big.gpl is written to the same folder, which would add a second name.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"sea.gpl"}) << "nothing left beside it";

    const std::string big = dir.Path("big.gpl");
    std::string text = "GIMP Palette\n";
    // Stops at the first size above the limit, so the text exceeds it by less than one padding
    // line.
    while (text.size() <= MaxPaletteFileBytes)
        text += "# padding padding padding padding padding padding padding padding\n";
    ASSERT_TRUE(WriteFileBytes(big, Bytes(text)));
    try {
        LoadGimpPalette(big);
        ADD_FAILURE() << "an oversized file was read";
    } catch (const EInvalidPalette& error) {
        // The message matters as well as the type: the padding is all comments, so a parser that
        // got to read it would also throw EInvalidPalette, but for holding no colour.
        EXPECT_STREQ(error.what(), "Palette file is not valid: the file is larger than 1024 KB");
    }
    // A file that can't be opened is reported by a different type than one with bad content.
    EXPECT_THROW(LoadGimpPalette(dir.Path("missing.gpl")), EFOpenError);
}
