#pragma once
// OpenRaster (.ora), the layered format other painting programs read and write: a ZIP whose
// first entry "mimetype" holds "image/openraster" uncompressed, a "stack.xml" naming the
// picture's size and its layers top first, one PNG a layer, the visible layers merged into
// "mergedimage.png" and a thumbnail of at most 256 x 256.
//
// Layers here are the editor's: 24-bit, of the picture's size, clKeyColor where transparent.
// A layer's picture is read as PNG only, whatever other formats Qt's plugins read. The
// layers' PNGs are decoded and encoded on every thread of the shared worker pool, and the
// archive is read and written entry by entry, never held whole in memory.

#include "document/LayerStackFile.h"
#include "pictures/OpenRasterStack.h"
#include "platform/Errors.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

// A file that is no OpenRaster file we can read: its text says what is wrong, for the user.
class EInvalidOpenRaster : public EPlatformError {
public:
    explicit EInvalidOpenRaster(const std::string& reason);
};

// Whether fileName's content is OpenRaster: a ZIP whose first entry is "mimetype" holding
// exactly "image/openraster". Only the start of the file is read.
bool IsOpenRasterFile(const QString& fileName);

// Reads an OpenRaster file into layers bottom first, each of the file's picture size, with
// their names and visibility. Every layer is placed at its x and y and clipped to the picture;
// the layers of nested stacks are read in order, named after their groups ("group/layer"), a
// hidden stack hiding its layers (OpenRasterStack.h); a pixel whose alpha times the layer's own
// opacity is below 128 becomes clKeyColor, every other pixel is opaque, and an opaque pixel of
// exactly clKeyColor becomes black. Each layer takes its opacity (its own times its groups')
// and its blend mode; unknown elements are skipped and unknown modes read as Normal, which
// the stack ReadIfOpenRaster gives beside the layers notes. A damaged file raises
// EInvalidOpenRaster, as does one whose stacks nest deeper than 1,024 levels, that names more
// than MaxLayerCount layers (found while stack.xml is read, before any layer is built), whose x
// or y is beyond 32 bits, or a layer entry that is no PNG or holds more bytes than its declared
// size can take (found from the entry's first bytes). A picture whose layers, or a layer's
// declared size, would pass MemoryBudget() raises EOutOfMemory before they are allocated.
// Either way nothing else is touched, Qt's allocation limit included. The entries are taken out
// of the archive in turn, at most one more than the pool has threads held at once and their
// decodes kept within the budget beside the layers; a file with several faults is refused for
// the first layer's, bottom first, as a reading of one layer after another would.
TLoadedLayers ReadOpenRaster(const QString& fileName);
// The same from the file's bytes.
TLoadedLayers ReadOpenRaster(const QByteArray& bytes);
// A file's layers, and the stack they were read from: what the layers do not hold (the
// layers' offsets, the text of modes the editor does not know, the selected layer) and the
// notes of what the read could not keep.
struct TOpenRasterRead {
    TLoadedLayers Picture;
    TOpenRasterStack Stack;
};
// The same with the stack when fileName's content is OpenRaster (IsOpenRasterFile), the file
// opened once; nothing, and nothing read, when it is not, or no file has that name.
std::optional<TOpenRasterRead> ReadIfOpenRaster(const QString& fileName);

// Writes layers (bottom first, all width x height) with their names (a layer without one is
// "LayerN", N its index), opacity and blend mode as an OpenRaster file, replacing fileName as
// the layer file is replaced: the previous file becomes fileName + "~". A failure raises and
// leaves fileName as it was.
//
// A layer's PNG holds the part of it that has pixels other than clKeyColor, rounded out to a
// 64-pixel grid from the picture's top-left and clipped to the picture, placed by its x and
// y; a layer with none is one transparent pixel at 0, 0 (PNG has no empty picture). The
// merged image and the thumbnail are whole. The PNGs are encoded in the layers' order and
// streamed into the file as they are done, at most one more than the pool has threads
// waiting to be written.
void WriteOpenRaster(const QString& fileName, const TLayerList& layers, int width, int height);

// Test seam: while one of these lives, WriteOpenRaster's encoding of the layer at index layer
// (bottom first) raises EWriteError, as an encoder failing part-way through a save would.
// Not thread-safe: meant for tests only.
class TOpenRasterEncodeFault {
public:
    explicit TOpenRasterEncodeFault(std::size_t layer);
    ~TOpenRasterEncodeFault();
    TOpenRasterEncodeFault(const TOpenRasterEncodeFault&) = delete;
    TOpenRasterEncodeFault& operator=(const TOpenRasterEncodeFault&) = delete;
};

// Test seam: while one of these lives, WriteOpenRaster's archive takes only its first bytes
// and its next write fails, as a file on a full disk does. Not thread-safe: meant for tests.
class TOpenRasterOutputFault {
public:
    explicit TOpenRasterOutputFault(std::uint64_t bytes);
    ~TOpenRasterOutputFault();
    TOpenRasterOutputFault(const TOpenRasterOutputFault&) = delete;
    TOpenRasterOutputFault& operator=(const TOpenRasterOutputFault&) = delete;
};
