#pragma once
// Palette files in GIMP's text form (".gpl"), which GIMP, Krita, MyPaint, Inkscape and
// Aseprite read and write:
//
//   GIMP Palette            the first line, exactly (a UTF-8 byte order mark before it is
//   Name: Sea               skipped); then optional "Name:" and "Columns:" lines,
//   Columns: 4              comment lines starting with '#', and blank lines
//   #
//     0  64 128	Deep      one colour a line: red, green and blue, decimal 0..255, separated
//    32 160 255	Shallow   by blanks or tabs, then an optional name, which is not kept
//
// Lines end in LF or CR LF. Nothing else is taken: a line that is neither of these, a value
// outside 0..255 or a file without a colour refuses the whole file, naming the line.

#include "platform/Errors.h"
#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A file of more bytes than this is no palette anyone made (256 colours take some 5 KB).
constexpr std::size_t MaxPaletteFileBytes = 1 << 20;

// A palette file the reader refuses: "Palette file is not valid: <why>".
class EInvalidPalette : public EPlatformError {
public:
    explicit EInvalidPalette(const std::string& why)
        : EPlatformError("Palette file is not valid: " + why) {}
};

struct TPaletteFile {
    std::string Name; // the "Name:" line's text, empty without one
    std::vector<TColor> Colors;
    friend bool operator==(const TPaletteFile&, const TPaletteFile&) = default;
};

// The palette of a file's text; raises EInvalidPalette.
TPaletteFile ParseGimpPalette(std::string_view text);
// The text of a palette: the header, "Name: " and name (its line ends as blanks) when there
// is one, "Columns:" when
// columns is above 0, a "#" line, then one line a colour, "%3d %3d %3d\t#rrggbb", LF line ends.
std::string FormatGimpPalette(const TPaletteFile& palette, int columns);

// Reads fileName (EFOpenError when it cannot be opened, EInvalidPalette when it is larger
// than MaxPaletteFileBytes or refused, EReadError when it ends early).
TPaletteFile LoadGimpPalette(const std::string& fileName);
// Writes fileName through ReplaceFile, so that a failed save leaves the old file whole.
void SaveGimpPalette(const std::string& fileName, const TPaletteFile& palette, int columns);
