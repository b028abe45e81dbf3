/*
 * Turns GIMP palette text into a name and a list of colours, and back. Loading reads the whole
 * file into memory and parses it line by line; the first line that does not fit raises
 * EInvalidPalette, so no partial palette is returned. Saving builds the complete text before
 * ReplaceFile is called, so the target is not touched until there is something to write.
 */
#include "platform/PaletteFile.h"

#include "platform/FileReplace.h"
#include "platform/Stream.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view Header = "GIMP Palette";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void Refuse(std::size_t line, const std::string& why) {
    throw EInvalidPalette("line " + std::to_string(line) + ": " + why);
}

// One of a colour line's three values, taken off the front of rest.
std::uint8_t Channel(std::string_view& rest, std::size_t line) {
    // rest is the caller's own view and is shortened past the value, so three calls in a row take
    // red, green and blue.
    rest = Trimmed(rest);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    const auto length = std::size_t(end - rest.data());
    // A number too large for unsigned and one such as 300 get the same message. A minus sign is
    // not accepted for an unsigned value, so "-1" falls to the next check.
    if (error == std::errc::result_out_of_range || (error == std::errc() && value > 255))
        Refuse(line, "a colour value is outside 0..255");
    // The digits must end at a blank or at the end of the line: "12a" is refused although 12 was
    // read.
    if (error != std::errc() || (length < rest.size() && !IsBlank(rest[length])))
        Refuse(line, "not a colour, a comment or a header line");
    rest.remove_prefix(length);
    return std::uint8_t(value);
}

} // namespace

TPaletteFile ParseGimpPalette(std::string_view text) {
    // Left in place, the mark would make the first line differ from the header.
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    TPaletteFile palette;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line end is taken whole, and a line end that closes the text adds
        // no empty line after it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++number;
        // This comes before blank lines and comments are skipped, so neither may stand ahead of
        // the header.
        if (number == 1) {
            if (Trimmed(line) != Header)
                throw EInvalidPalette("the first line is not \"GIMP Palette\"");
            continue;
        }
        line = Trimmed(line);
        // The column count is not kept; whoever saves the palette passes it again.
        if (line.empty() || line.front() == '#' || line.substr(0, 8) == "Columns:")
            continue;
        // A later name line replaces an earlier one.
        if (line.substr(0, 5) == "Name:") {
            // A carriage return left inside the line is a blank, as the writer writes it.
            std::string name(line.substr(5));
            std::replace(name.begin(), name.end(), '\r', ' ');
            palette.Name = std::string(Trimmed(name));
            continue;
        }
        const std::uint8_t red = Channel(line, number);
        const std::uint8_t green = Channel(line, number);
        const std::uint8_t blue = Channel(line, number);
        // What follows the third value, usually the colour's name, is not looked at.
        palette.Colors.push_back(RGB(red, green, blue));
    }
    // The loop counts at least one line for any text, so zero means nothing was there, or only a
    // byte order mark.
    if (number == 0)
        throw EInvalidPalette("the file is empty");
    if (palette.Colors.empty())
        throw EInvalidPalette("the file holds no colour");
    return palette;
}

std::string FormatGimpPalette(const TPaletteFile& palette, int columns) {
    std::string text = std::string(Header) + '\n';
    if (!palette.Name.empty()) {
        // A line end in the name would end the header line.
        std::string name = palette.Name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        text += "Name: " + name + '\n';
    }
    if (columns > 0)
        text += "Columns: " + std::to_string(columns) + '\n';
    text += "#\n";
    for (const TColor color : palette.Colors) {
        char line[32];
        const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
        // The text takes 20 characters and a terminator, within the 32: RGB(255, 128, 0) gives
        // "255 128   0", a tab, "#ff8000" and the line end. The hex form stands where a name
        // would, so reading it back ignores it.
        std::snprintf(line, sizeof line, "%3d %3d %3d\t#%02x%02x%02x\n", r, g, b, r, g, b);
        text += line;
    }
    return text;
}

TPaletteFile LoadGimpPalette(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    const std::int64_t size = stream.Size();
    // Checked before the buffer is made, so an oversized file is refused without taking memory for
    // it.
    if (size > std::int64_t(MaxPaletteFileBytes))
        throw EInvalidPalette("the file is larger than " +
                              std::to_string(MaxPaletteFileBytes / 1024) + " KB");
    std::string text(std::size_t(size), '\0');
    stream.ReadBuffer(text.data(), text.size());
    return ParseGimpPalette(text);
}

void SaveGimpPalette(const std::string& fileName, const TPaletteFile& palette, int columns) {
    const std::string text = FormatGimpPalette(palette, columns);
    // No backup is kept of the previous palette.
    ReplaceFile(fileName, false,
                [&text](TStream& stream) { stream.WriteBuffer(text.data(), text.size()); });
}
