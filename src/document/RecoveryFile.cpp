/*
 * Saves a document's state to a stream and builds it again, in a flat form of whole BMP layers or
 * a tiled form of one whole section followed by change sections. Both forms share the magic, the
 * piece's layout and one reader, which picks the form by the version number. Reading goes over the
 * stream twice with the same parsing code: first without a target, to check the structure and add
 * up the memory needed, then with one, to decode. For changes, the tiles of a new state are
 * planned against a previous state, and that state must be the one the file's last section
 * describes, because sources are stored as indexes into its layers. A section counts once its
 * commit record stands behind it, so the order of writes in a section matters.
 */
#include "document/RecoveryFile.h"

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "platform/BmpCodec.h"
#include "platform/ByteOrder.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"
#include "platform/SystemMemory.h"
#include "platform/Tile.h"
#include "platform/TileSurface.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Both forms open with these bytes; the version number behind them tells the forms apart.
constexpr std::array<std::uint8_t, 4> Magic{'T', 'S', 'R', 'V'};
// The first version: no layer names, and the picture always follows the window.
constexpr std::uint32_t FirstVersion = 1;
// How the picture's size was governed, one byte in the file. Any other value is refused, and the
// fixed mode is refused in a file of the first version.
constexpr std::uint8_t ModeFollowsWindow = 0;
constexpr std::uint8_t ModeFixed = 1;
// An outline point as stored, two 32-bit coordinates. Memory estimates use sizeof(TPoint) instead.
constexpr std::size_t PointBytes = 8;

// The value goes through a byte array in little-endian order, so the file does not depend on the
// machine's own byte order.
void PutU32(TStream& stream, std::uint32_t value) {
    std::uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.WriteBuffer(bytes, sizeof bytes);
}

// Negative values keep their bit pattern: -1 is stored as four bytes of 0xFF and GetI32 turns it
// back.
void PutI32(TStream& stream, std::int32_t value) {
    PutU32(stream, std::uint32_t(value));
}

// A short read raises EReadError here. Callers either wrap the call in Required or have checked
// beforehand that the bytes are there.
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
    // Just EReadError is translated. An EInvalidRecoveryFile raised inside read, as the layer size
    // check in ParseSection does, passes through unchanged.
    try {
        return read();
    } catch (const EReadError&) {
        throw EInvalidRecoveryFile();
    }
}

// A u32 length, then that many bytes, which the stream must hold.
std::string GetString(TStream& stream,
                      std::uint32_t limit = std::numeric_limits<std::uint32_t>::max()) {
    // The length is compared with what the stream still holds before the string is made, so a
    // short file claiming four billion bytes is refused without allocating them.
    const std::uint32_t bytes = Required([&] { return GetU32(stream); });
    if (bytes > limit || bytes > std::uint64_t(stream.Remaining()))
        throw EInvalidRecoveryFile();
    std::string text(bytes, '\0');
    stream.ReadBuffer(text.data(), bytes);
    return text;
}

// The length prefix counts bytes, not characters, and no terminator is written; GetString relies
// on both.
void PutString(TStream& stream, const std::string& text) {
    PutU32(stream, std::uint32_t(text.size()));
    stream.WriteBuffer(text.data(), text.size());
}

// Moves past count bytes that the stream must hold.
void SkipBytes(TStream& stream, std::uint64_t count) {
    if (count > std::uint64_t(stream.Remaining()))
        throw EInvalidRecoveryFile();
    // The check above keeps count within the stream's remaining length, so the cast to a signed
    // value cannot overflow.
    stream.SetPosition(stream.Position() + std::int64_t(count));
}

// A picture without columns or without rows holds no pixels, whichever side gave a length.
TBmpExtent Normalized(TBmpExtent extent) {
    // Sizes of 0 x 5 and 5 x 0 both become 0 x 0, which lets extents be compared side by side
    // without treating empty pictures apart.
    if (extent.Width == 0 || extent.Height == 0)
        extent.Width = extent.Height = 0;
    return extent;
}

// The headers of a BMP that must hold every one of its pixels, the stream left after it.
TBmpExtent SkipWholeBmp(TStream& stream) {
    const TBmpExtent extent = Required([&] { return SkipBmp(stream); });
    if (!extent.Complete)
        throw EInvalidRecoveryFile();
    return Normalized(extent);
}

// The piece flag and the piece it announces, adding the memory restoring it takes to bytes;
// with into the piece is decoded into it.
bool ParsePiece(TStream& stream, int width, int height, std::unique_ptr<TRecoveryPiece>* into,
                std::uint64_t& bytes) {
    // The flag must be 0 or 1. Any other value is taken as damage, which also catches a stream
    // that has lost its place.
    switch (Required([&] { return GetU8(stream); })) {
    case 0:
        if (into)
            into->reset();
        return false;
    case 1: {
        // The position may lie outside the picture by up to MaxPieceMargin on each side. PutPiece
        // clamps to this same range, so the two must change together.
        const std::int32_t left = Required([&] { return GetI32(stream); });
        const std::int32_t top = Required([&] { return GetI32(stream); });
        if (left < -MaxPieceMargin || left > width + MaxPieceMargin || top < -MaxPieceMargin ||
            top > height + MaxPieceMargin)
            throw EInvalidRecoveryFile();
        // Remembered so that the picture can be decoded later, after its headers and the outline's
        // length have been checked.
        const std::int64_t at = stream.Position();
        const TBmpExtent extent = SkipWholeBmp(stream);
        CheckBitmapSize(extent.Width, extent.Height);
        // The count is held against both the limit and the bytes left, 3 points needing 24, before
        // it is used for the estimate or for reserving memory.
        const std::uint32_t points = Required([&] { return GetU32(stream); });
        if (points > MaxOutlinePoints ||
            std::uint64_t(points) * PointBytes > std::uint64_t(stream.Remaining()))
            throw EInvalidRecoveryFile();
        // The piece's picture and the copy the lift makes of it; the outline as read, as the
        // piece keeps it and as its cut-out copies it.
        bytes += 2 * LayerBytes(std::uint64_t(extent.Width), std::uint64_t(extent.Height)) +
                 3 * std::uint64_t(points) * sizeof(TPoint);
        std::unique_ptr<TRecoveryPiece> piece;
        if (into) {
            piece = std::make_unique<TRecoveryPiece>();
            piece->Left = left;
            piece->Top = top;
            // Decoding goes back to the picture's start, then returns here, so the points are read
            // from the right place wherever the decoder stops.
            const std::int64_t outlineAt = stream.Position();
            stream.SetPosition(at);
            piece->Bitmap = std::make_unique<TBitmap>();
            piece->Bitmap->LoadFromStream(stream);
            // Matches Normalized, which gave the checked extent: a picture with one empty side is
            // kept as 0 x 0.
            if (piece->Bitmap->Width() == 0 || piece->Bitmap->Height() == 0)
                piece->Bitmap->SetSize(0, 0);
            stream.SetPosition(outlineAt);
            piece->Points.reserve(points);
        }
        // Every point lies within the piece's picture, as the lift that made it leaves it.
        for (std::uint32_t i = 0; i < points; ++i) {
            // The braces fix the order of evaluation, so X is read before Y. No Required is
            // needed, as the length of the whole list was checked above.
            const TPoint point{GetI32(stream), GetI32(stream)};
            // A 0 x 0 picture has no valid coordinate, so its outline must have no points.
            if (point.X < 0 || point.X >= extent.Width || point.Y < 0 || point.Y >= extent.Height)
                throw EInvalidRecoveryFile();
            if (piece)
                piece->Points.push_back(point);
        }
        // Handed over after the last point has passed, so a file refused on the way leaves the
        // caller's piece as it was.
        if (into)
            *into = std::move(piece);
        return true;
    }
    default:
        throw EInvalidRecoveryFile();
    }
}

// Writes the flag, position, picture, point count and points in the order ParsePiece reads them. A
// change here needs the same change there and in PieceBytes.
void PutPiece(TStream& stream, const TRecoveryState& state) {
    const std::uint8_t hasPiece = state.Piece ? 1 : 0;
    stream.WriteBuffer(&hasPiece, 1);
    if (!state.Piece)
        return;
    const TRecoveryPiece& piece = *state.Piece;
    // A piece moved farther out than the margin is stored at the margin, because the reader
    // refuses the whole file for a position beyond it.
    PutI32(stream, std::clamp(piece.Left, -MaxPieceMargin, state.Width + MaxPieceMargin));
    PutI32(stream, std::clamp(piece.Top, -MaxPieceMargin, state.Height + MaxPieceMargin));
    piece.Bitmap->SaveToStream(stream);
    // The piece's picture already holds only what the outline encloses.
    if (piece.Points.size() > MaxOutlinePoints) {
        // The reader refuses a longer list, so the count becomes 0 and the outline is left out
        // while the piece itself is kept.
        PutU32(stream, 0);
        return;
    }
    PutU32(stream, std::uint32_t(piece.Points.size()));
    for (const TPoint& point : piece.Points) {
        PutI32(stream, point.X);
        PutI32(stream, point.Y);
    }
}

// Version 3: sections of tiles.

constexpr std::array<std::uint8_t, 4> CommitMagic{'T', 'S', 'R', 'C'};
// The first section must be whole and each later one a change. Only a change may name layers of
// the section before it as sources.
constexpr std::uint8_t WholeSection = 0;
constexpr std::uint8_t ChangeSection = 1;
// What follows a tile's column, row and form: nothing for a blank tile, TTile::Bytes of pixels for
// words, and 4 bytes for one word that fills the tile.
constexpr std::uint8_t TileBlank = 0;
constexpr std::uint8_t TileWords = 1;
constexpr std::uint8_t TileOneWord = 2;
// The file's tiles are the surface's own tiles. Another side length would change the meaning of
// each stored column, row and block of words, so files already written could no longer be read
// under this version number.
constexpr int TileSide = TTileSurface::TileSide;
// Column, row and form.
constexpr std::uint64_t TileEntryBytes = 5;
// The body length before a section, the commit record after it.
constexpr std::uint64_t SectionFrameBytes = 8;
// The four mark bytes and the section's length once more, 12 bytes together.
constexpr std::uint64_t CommitBytes = CommitMagic.size() + 8;
// A tile in memory, with its share of the reference count's block.
constexpr std::uint64_t TileMemory = sizeof(TTile) + 64;
// Counted for each slot of a layer's grid, whether or not the slot holds a tile.
constexpr std::uint64_t GridSlotMemory = sizeof(std::shared_ptr<TTile>);

// The low half goes first, which keeps the whole value little-endian: 0x100000002 is written as 2,
// then 1.
void PutU64(TStream& stream, std::uint64_t value) {
    PutU32(stream, std::uint32_t(value));
    PutU32(stream, std::uint32_t(value >> 32));
}

// The low half is read in a statement of its own, because the operands of | have no fixed order of
// evaluation and the halves could otherwise be swapped.
std::uint64_t GetU64(TStream& stream) {
    const std::uint64_t low = GetU32(stream);
    return low | std::uint64_t(GetU32(stream)) << 32;
}

void PutU16(TStream& stream, std::uint16_t value) {
    const std::uint8_t bytes[2]{std::uint8_t(value), std::uint8_t(value >> 8)};
    stream.WriteBuffer(bytes, sizeof bytes);
}

// 300 is stored as the bytes 44 and 1, and comes back as 44 | 1 << 8 = 300.
std::uint16_t GetU16(TStream& stream) {
    std::uint8_t bytes[2];
    stream.ReadBuffer(bytes, sizeof bytes);
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

// Rounds up, so a partly covered tile at the edge counts: a width of TileSide + 1 gives 2 columns,
// and 0 gives 0. It serves for rows as well, since tiles are square.
int TileColumns(int width) {
    return (width + TileSide - 1) / TileSide;
}

// A premultiplied word as the surface may hold it: no colour above its alpha.
std::uint32_t Premultiplied(std::uint32_t word) {
    // The word 0x80FF4010 has alpha 0x80, so 0xFF is lowered to 0x80 and the smaller channels
    // stay: 0x80804010. Words from the file pass through here because nothing else checks their
    // colours.
    const std::uint32_t alpha = word >> 24;
    std::uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min((word >> shift) & 0xFFu, alpha) << shift;
    return out;
}

// The tiles a layer holds as a rising list of slots (row * columns + column).
using TSlots = std::vector<std::uint32_t>;

// A layer as it stands after the sections read so far. Slots is kept on both passes, so the
// checking pass can count tiles without pixels; Tiles stays null on that pass. On the decoding
// pass Slots and Tiles must name the same tiles.
struct TTiledLayer {
    std::uint8_t Visible = 1;
    std::uint8_t Opacity = 255;
    TBlendMode Mode = TBlendMode::Normal;
    std::string Name;
    // Kept with the layer so that a later section can tell whether this one may be its source.
    int Width = 0;
    int Height = 0;
    TSlots Slots;
    std::unique_ptr<TTileSurface> Tiles;
};

// Writes one tile's pixels at (column, row) of surface from the stream: the words of the part
// inside the surface, those beyond it skipped.
void ReadTileWords(TStream& stream, TTileSurface& surface, int column, int row) {
    const int left = column * TileSide;
    const int top = row * TileSide;
    std::array<std::uint8_t, TTile::Stride> line{};
    for (int y = 0; y < TileSide; ++y) {
        // A line is read even when it lies below the surface. The stream has to move on by the
        // whole tile, just as the checking pass skips it, or the next entry would start in the
        // wrong place.
        stream.ReadBuffer(line.data(), line.size());
        if (top + y >= surface.Height())
            continue;
        const TRowRun run = surface.Write(left, top + y);
        for (int x = 0; x < run.Count; ++x)
            PutLE32(run.Data + std::size_t(x) * 4, Premultiplied(GetLE32(line.data() + x * 4)));
    }
}

// Rows are cut at the surface's lower edge here and columns by the run's count. The word is stored
// as given, so the caller passes it through Premultiplied first.
void FillTile(TTileSurface& surface, int column, int row, std::uint32_t word) {
    const int left = column * TileSide;
    const int top = row * TileSide;
    for (int y = top; y < std::min(top + TileSide, surface.Height()); ++y) {
        const TRowRun run = surface.Write(left, y);
        for (int x = 0; x < run.Count; ++x)
            PutLE32(run.Data + std::size_t(x) * 4, word);
    }
}

// One section's body from the stream's position to bodyEnd. layers holds the previous
// section's layers and is given this one's; with into the pixels are decoded into the layers'
// tiles, which the first pass over the file has found sound and within the budget. Returns
// the memory this section's layers take while it is applied, the previous layers' included.
std::uint64_t ParseSection(TStream& stream, std::int64_t bodyEnd, bool first,
                           std::vector<TTiledLayer>& layers, TRecoverySummary& summary,
                           TRecoveryState* into) {
    const std::uint8_t kind = Required([&] { return GetU8(stream); });
    if (kind != (first ? WholeSection : ChangeSection))
        throw EInvalidRecoveryFile();
    // Each section carries the full header again and overwrites the summary, so what remains at
    // the end comes from the last committed section.
    summary.FileName = GetString(stream, MaxRecoveryNameBytes);
    std::uint8_t mode = 0;
    int itemIndex = 0;
    std::int32_t count = 0;
    Required([&] {
        summary.Width = GetI32(stream);
        summary.Height = GetI32(stream);
        mode = GetU8(stream);
        itemIndex = GetI32(stream);
        count = GetI32(stream);
        return 0;
    });
    const int width = summary.Width;
    const int height = summary.Height;
    // The sides are bounded before they are multiplied, and the product is formed in 64 bits. The
    // count is bounded before memory is reserved for it.
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide ||
        width > MaxSurfaceSide || height > MaxSurfaceSide ||
        std::int64_t(width) * height > MaxBitmapPixels ||
        (mode != ModeFollowsWindow && mode != ModeFixed) || count < 0 || count > MaxLayerCount)
        throw EInvalidRecoveryFile();
    summary.Layers = count;
    const int columns = TileColumns(width);
    const int rows = TileColumns(height);
    const std::uint64_t slots = std::uint64_t(columns) * std::uint64_t(rows);

    // The previous layers' tiles are still in memory while this section is applied, so they go
    // into its memory need along with the tiles it adds.
    std::uint64_t tilesBefore = 0;
    for (const TTiledLayer& layer : layers)
        tilesBefore += layer.Slots.size();
    std::uint64_t tilesAdded = 0;
    // Marks the previous layers already taken as a source. Each can be taken once, because its
    // tiles are moved into the new layer and not copied.
    std::vector<bool> used(layers.size());
    std::vector<TTiledLayer> next;
    next.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TTiledLayer layer;
        layer.Width = width;
        layer.Height = height;
        std::uint8_t blend = 0;
        Required([&] {
            layer.Visible = GetU8(stream);
            layer.Opacity = GetU8(stream);
            blend = GetU8(stream);
            return 0;
        });
        // Checked as a number before the cast, so no value outside the known blend modes reaches
        // the layer.
        if (blend >= BlendModeCount)
            throw EInvalidRecoveryFile();
        layer.Mode = TBlendMode(blend);
        // The name is bounded by the bytes left in the stream, not by this section's end; a name
        // running past that end is caught by the checks that follow.
        layer.Name = GetString(stream);
        std::uint32_t source = 0;
        std::uint32_t entries = 0;
        Required([&] {
            const std::int32_t layerWidth = GetI32(stream);
            const std::int32_t layerHeight = GetI32(stream);
            source = GetU32(stream);
            entries = GetU32(stream);
            if (layerWidth != width || layerHeight != height)
                throw EInvalidRecoveryFile();
            return 0;
        });
        // Slots rise strictly, so a layer can never have more entries than slots. The position may
        // already be past bodyEnd, and the max with 0 keeps that negative difference from turning
        // into a huge unsigned number.
        if (entries > slots ||
            std::uint64_t(entries) * TileEntryBytes >
                std::uint64_t(std::max<std::int64_t>(0, bodyEnd - stream.Position())))
            throw EInvalidRecoveryFile();
        // A layer without a source starts blank, and its entries give everything it holds.
        const bool sourced = source != NoRecoverySource;
        if (sourced) {
            // A source of another size would hold tiles outside this one.
            if (first || source >= layers.size() || used[source] || layers[source].Width != width ||
                layers[source].Height != height)
                throw EInvalidRecoveryFile();
            used[source] = true;
        }
        // Moving Tiles out leaves the source's slot list in place, and the merge below still reads
        // it. The previous layers must therefore live until all layers of this section are done.
        if (into) {
            if (sourced && layers[source].Tiles)
                layer.Tiles = std::move(layers[source].Tiles);
            else
                layer.Tiles = std::make_unique<TTileSurface>(width, height);
        }
        // The source's slots merged with the entries: blank ones drop out.
        const TSlots empty;
        const TSlots& old = sourced ? layers[source].Slots : empty;
        // Both lists rise, so one walk merges them. With old slots 2, 5, 9 and entries 5 (blank)
        // and 7 (words), 2 is copied, 5 is dropped, 7 is added and 9 follows after the loop: 2, 7,
        // 9.
        std::size_t kept = 0;
        layer.Slots.reserve(old.size() + entries);
        std::int64_t last = -1;
        for (std::uint32_t e = 0; e < entries; ++e) {
            std::uint16_t column = 0;
            std::uint16_t row = 0;
            std::uint8_t form = 0;
            Required([&] {
                column = GetU16(stream);
                row = GetU16(stream);
                form = GetU8(stream);
                return 0;
            });
            // The column needs its own check, since a wrong one can give a valid slot: with 4
            // columns, row 0 and column 5 make slot 5, which belongs to row 1 and column 1.
            // Requiring a slot above the last one refuses duplicates and keeps the merge correct.
            const std::int64_t slot = std::int64_t(row) * columns + column;
            if (column >= columns || row >= rows || slot <= last)
                throw EInvalidRecoveryFile();
            last = slot;
            while (kept < old.size() && old[kept] < slot)
                layer.Slots.push_back(old[kept++]);
            // An entry replaces the old tile of its slot, so the old mention is passed over; the
            // slot is added again below unless the entry is blank.
            if (kept < old.size() && old[kept] == slot)
                ++kept;
            switch (form) {
            case TileBlank:
                // Blank means that a tile of the source is gone. Without a source there is nothing
                // to remove, and PlanTiles never writes such an entry.
                if (!sourced)
                    throw EInvalidRecoveryFile();
                if (into) {
                    const TRect tile{column * TileSide, row * TileSide, (column + 1) * TileSide,
                                     (row + 1) * TileSide};
                    // The slot leaves the list, so its tile must leave the surface too. The erase
                    // comes first so that the release finds the tile empty.
                    layer.Tiles->Erase(tile);
                    layer.Tiles->ReleaseEmptyTiles(tile);
                }
                // Goes straight to the next entry, so a blank tile is neither listed nor counted
                // as added.
                continue;
            case TileWords:
                // Both branches consume one tile's pixels. The skip checks that the stream holds
                // them, which is why the decoding pass reads them without Required.
                if (into)
                    ReadTileWords(stream, *layer.Tiles, column, row);
                else
                    SkipBytes(stream, TTile::Bytes);
                break;
            case TileOneWord: {
                const std::uint32_t word = Required([&] { return GetU32(stream); });
                if (into)
                    FillTile(*layer.Tiles, column, row, Premultiplied(word));
                break;
            }
            default:
                throw EInvalidRecoveryFile();
            }
            layer.Slots.push_back(std::uint32_t(slot));
            // A tile that replaces an old one counts as added while the old one stays in
            // tilesBefore, so the estimate covers both being in memory at once.
            ++tilesAdded;
        }
        // Old slots behind the last entry are unchanged and follow as they are. With no entries at
        // all, this copies the source's whole list.
        layer.Slots.insert(layer.Slots.end(), old.begin() + std::ptrdiff_t(kept), old.end());
        next.push_back(std::move(layer));
    }
    // One pointer grid for each previous and each new layer, and one more: 2 previous and 3 new
    // layers count as 6 grids.
    const std::uint64_t grids = (layers.size() + next.size() + 1) * slots * GridSlotMemory;
    // Previous layers that no new layer took as its source end here, along with the tiles they
    // still hold.
    layers = std::move(next);

    std::uint64_t bytes = (tilesBefore + tilesAdded) * TileMemory + grids;
    for (const TTiledLayer& layer : layers)
        bytes += layer.Name.size();
    std::uint64_t pieceBytes = 0;
    // A section states its piece anew. Nothing is carried over from the section before, and a flag
    // of 0 clears a piece that an earlier section decoded.
    summary.HasPiece = ParsePiece(stream, width, height, into ? &into->Piece : nullptr, pieceBytes);
    // The contents must fill the body exactly. This also catches reads that ran past the body into
    // the commit record or the next section.
    if (stream.Position() != bodyEnd)
        throw EInvalidRecoveryFile();
    if (into) {
        into->FileName = summary.FileName;
        into->Width = width;
        into->Height = height;
        into->FixedSize = mode == ModeFixed;
        into->ItemIndex = itemIndex;
    }
    return bytes + pieceBytes;
}

// The sections after the version, each applied in order; the first not committed ends the
// file as far as it is read.
TRecoverySummary ParseTiled(TStream& stream, TRecoveryState* into) {
    TRecoverySummary summary;
    std::vector<TTiledLayer> layers;
    std::uint64_t peak = 0;
    for (bool first = true;; first = false) {
        const std::int64_t start = stream.Position();
        const std::uint64_t remaining = std::uint64_t(stream.Remaining());
        // Running out of bytes between sections is the normal end. Before the first section it is
        // damage, and that case falls through to the check of committed.
        if (remaining == 0 && !first)
            break;
        std::uint64_t length = 0;
        // The smallest frame is 20 bytes, 8 for the length and 12 for the commit record. Having
        // them makes the subtraction below unable to wrap.
        bool committed = remaining >= SectionFrameBytes + CommitBytes;
        if (committed) {
            length = GetU64(stream);
            // The length is compared with the room left instead of being added to a position,
            // which could overflow. The all-ones length of an unfinished section fails here.
            committed = length <= remaining - SectionFrameBytes - CommitBytes;
        }
        if (committed) {
            // The commit record is checked before anything in the body is parsed, so a
            // half-written body is never interpreted.
            stream.SetPosition(start + std::int64_t(SectionFrameBytes + length));
            std::array<std::uint8_t, CommitMagic.size()> mark{};
            stream.ReadBuffer(mark.data(), mark.size());
            committed = mark == CommitMagic && GetU64(stream) == length;
        }
        if (!committed) {
            // Without a committed first section there is no document. Later on, an uncommitted
            // tail is passed over and the sections before it stand, but a committed section with
            // bad contents still raises from ParseSection.
            if (first)
                throw EInvalidRecoveryFile();
            break;
        }
        const std::int64_t bodyEnd = start + std::int64_t(SectionFrameBytes + length);
        stream.SetPosition(start + std::int64_t(SectionFrameBytes));
        // The largest need counts, not the sum: each section's figure already includes the layers
        // it starts from, and those are replaced once it is applied.
        peak = std::max(peak, ParseSection(stream, bodyEnd, first, layers, summary, into));
        stream.SetPosition(bodyEnd + std::int64_t(CommitBytes));
    }
    summary.Bytes = peak;
    if (into) {
        into->Layers.clear();
        into->LayerNames.clear();
        // The layers enter the state after the last section, so the state never shows the layers
        // of a section in between.
        for (TTiledLayer& layer : layers) {
            into->Layers.push_back({layer.Visible, nullptr, std::move(layer.Tiles)});
            into->LayerNames.push_back(std::move(layer.Name));
            into->LayerOpacities.push_back(layer.Opacity);
            into->LayerModes.push_back(layer.Mode);
        }
    }
    return summary;
}

// What one layer of a section writes: its source and the tiles it gives.
struct TTilePlan {
    // An index into the previous state's layers, or NoRecoverySource for a layer that starts
    // blank.
    std::uint32_t Source = NoRecoverySource;
    // Slots, and whether each one is blank.
    std::vector<std::pair<std::uint32_t, bool>> Tiles;
};

// Each layer of a state as tiles: its own, or made from its picture for the write.
class TLayerSurfaces {
public:
    // Layers that already have tiles are viewed in place and not copied, so the state must outlive
    // this object and keep those tiles.
    explicit TLayerSurfaces(const TRecoveryState& state) {
        for (const TLayerRecord& layer : state.Layers) {
            if (layer.Tiles) {
                FViews.push_back(layer.Tiles.get());
                continue;
            }
            auto made =
                std::make_unique<TTileSurface>(layer.Bitmap->Width(), layer.Bitmap->Height());
            made->CopyFrom(0, 0, *layer.Bitmap, layer.Bitmap->BoundsRect());
            // The pointer is taken before the move, which would leave made empty. It stays valid
            // while FMade grows, since the surface itself does not move.
            FViews.push_back(made.get());
            FMade.push_back(std::move(made));
        }
    }
    std::size_t Count() const { return FViews.size(); }
    const TTileSurface& operator[](std::size_t i) const { return *FViews[i]; }

private:
    std::vector<std::unique_ptr<TTileSurface>> FMade;
    std::vector<const TTileSurface*> FViews;
};

// Asks for the tile's first pixel alone, so that just this one tile is visited. The answer comes
// from what the surface reports for the tile and not from comparing its pixels; a tile that is not
// visited counts as blank.
bool Blank(const TTileSurface& surface, int column, int row) {
    bool blank = true;
    surface.ForEachTile(
        {column * TileSide, row * TileSide, column * TileSide + 1, row * TileSide + 1},
        [&](const TTilePart& part) { blank = part.Content == TTileContent::Empty; });
    return blank;
}

// Each layer of state matched with the layer of previous it was (the same layer object, else
// the one at its place), and the tiles that differ from it.
std::vector<TTilePlan> PlanTiles(const TRecoveryState* previous, const TLayerSurfaces* before,
                                 const TRecoveryState& state, const TLayerSurfaces& layers,
                                 std::uint64_t& tiles) {
    // previous and before are given together or both null. Without them each layer is planned from
    // blank, as a whole section needs.
    std::vector<TTilePlan> plans(layers.Count());
    if (previous) {
        std::vector<bool> used(before->Count());
        // The same conditions ParseSection sets for a source: taken once at most and of equal
        // size. A looser rule here would write files that the reader refuses.
        auto fits = [&](std::size_t from, std::size_t to) {
            const TTileSurface& a = (*before)[from];
            const TTileSurface& b = layers[to];
            return !used[from] && a.Width() == b.Width() && a.Height() == b.Height();
        };
        // Layer identity is matched for all layers before places are tried. If layers A and B swap
        // places, B finds source 1 and A source 0, so their unchanged tiles need not be written
        // again. A wrong match costs bytes but not correctness, as the tiles are compared with
        // whichever source was chosen.
        for (std::size_t i = 0; i < plans.size() && i < state.LayerIds.size(); ++i)
            for (std::size_t j = 0; j < previous->LayerIds.size() && j < used.size(); ++j)
                if (state.LayerIds[i] && previous->LayerIds[j] == state.LayerIds[i] && fits(j, i)) {
                    plans[i].Source = std::uint32_t(j);
                    used[j] = true;
                    break;
                }
        // What is left may take the unused layer at its own place, which helps when a layer object
        // was replaced by another that still shares tiles.
        for (std::size_t i = 0; i < plans.size() && i < used.size(); ++i)
            if (plans[i].Source == NoRecoverySource && fits(i, i)) {
                plans[i].Source = std::uint32_t(i);
                used[i] = true;
            }
    }
    // Counts the tiles the whole state holds, written or not; the number written is the size of
    // the plans.
    tiles = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const TTileSurface& surface = layers[i];
        const TTileSurface* source =
            plans[i].Source == NoRecoverySource ? nullptr : &(*before)[plans[i].Source];
        for (int row = 0; row < surface.Rows(); ++row)
            for (int column = 0; column < surface.Columns(); ++column) {
                const bool blank = Blank(surface, column, row);
                tiles += blank ? 0 : 1;
                // A tile is unchanged when both surfaces share it or when it is blank on both
                // sides. These tiles need no entry, since the reader keeps the source's.
                if (source && (surface.SharesTile(*source, column, row) ||
                               (blank && Blank(*source, column, row))))
                    continue;
                // A layer without a source is blank to begin with, and the reader refuses a blank
                // entry there.
                if (blank && !source)
                    continue;
                // Rows are the outer loop, so slots come out in rising order, which ParseSection
                // insists on.
                plans[i].Tiles.push_back({std::uint32_t(row * surface.Columns() + column), blank});
            }
    }
    return plans;
}

std::uint64_t PieceBytes(const TRecoveryState& state) {
    if (!state.Piece)
        return 1;
    // For a 10 x 10 picture with 4 points the sum is 1 for the flag, 8 for the position, 256 for
    // headers, 400 for pixels, 4 for the count and 32 for points: 701 bytes.
    const TBitmap& bitmap = *state.Piece->Bitmap;
    // Its picture's headers and at most four bytes a pixel.
    return 1 + 8 + 256 + 4 * std::uint64_t(bitmap.Width()) * std::uint64_t(bitmap.Height()) + 4 +
           PointBytes * std::min<std::uint64_t>(state.Piece->Points.size(), MaxOutlinePoints);
}

// A section's bytes at most, each tile taken as all its words.
std::uint64_t SectionBytes(const TRecoveryState& state, const std::vector<TTilePlan>& plans) {
    // The 1 is the kind and the 4 the file name's length. The 17 is width, height, mode, item
    // index and layer count: 4 + 4 + 1 + 4 + 4.
    std::uint64_t bytes =
        SectionFrameBytes + CommitBytes + 1 + 4 + state.FileName.size() + 17 + PieceBytes(state);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        // Visibility, opacity and mode take 3 bytes, the name's length 4, and width, height,
        // source and entry count 16.
        bytes += 3 + 4 + 16 + (i < state.LayerNames.size() ? state.LayerNames[i].size() : 0);
        bytes += plans[i].Tiles.size() * (TileEntryBytes + TTile::Bytes);
    }
    return bytes;
}

// Writes the body under a length that cannot be valid, goes back to fill in the real one, and puts
// the commit record last. The stream must be seekable, and the plans must have been made for these
// same layers. If beforeCommit or a write before it raises, the reader treats the section as
// absent.
void WriteSection(TStream& stream, const TRecoveryState& state, const TLayerSurfaces& layers,
                  const std::vector<TTilePlan>& plans, bool whole,
                  const std::function<void()>& beforeCommit) {
    const std::int64_t start = stream.Position();
    // Not committed until the commit record follows, whatever this length says.
    PutU64(stream, ~std::uint64_t(0));
    const std::uint8_t kind = whole ? WholeSection : ChangeSection;
    stream.WriteBuffer(&kind, 1);
    PutString(stream, state.FileName);
    PutI32(stream, state.Width);
    PutI32(stream, state.Height);
    const std::uint8_t mode = state.FixedSize ? ModeFixed : ModeFollowsWindow;
    stream.WriteBuffer(&mode, 1);
    PutI32(stream, state.ItemIndex);
    PutU32(stream, std::uint32_t(layers.Count()));
    // Lists shorter than the layers are filled up with an empty name, full opacity and the normal
    // mode, so each layer is written with all its fields.
    const std::string unnamed;
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const TTileSurface& surface = layers[i];
        stream.WriteBuffer(&state.Layers[i].Visible, 1);
        const std::uint8_t look[2]{
            i < state.LayerOpacities.size() ? state.LayerOpacities[i] : std::uint8_t(255),
            std::uint8_t(i < state.LayerModes.size() ? state.LayerModes[i] : TBlendMode::Normal)};
        stream.WriteBuffer(look, sizeof look);
        PutString(stream, i < state.LayerNames.size() ? state.LayerNames[i] : unnamed);
        PutI32(stream, surface.Width());
        PutI32(stream, surface.Height());
        PutU32(stream, plans[i].Source);
        PutU32(stream, std::uint32_t(plans[i].Tiles.size()));
        for (const auto& [slot, blank] : plans[i].Tiles) {
            // Undoes row * columns + column: with 4 columns, slot 6 is column 2 of row 1.
            const int column = int(slot % std::uint32_t(surface.Columns()));
            const int row = int(slot / std::uint32_t(surface.Columns()));
            PutU16(stream, std::uint16_t(column));
            PutU16(stream, std::uint16_t(row));
            if (blank) {
                stream.WriteBuffer(&TileBlank, 1);
                continue;
            }
            // The form byte is written inside the callback, so it has to run once for each tile;
            // asking for the tile's first pixel alone sees to that. Planned tiles that are not
            // blank have pixels to read.
            surface.ForEachTile(
                {column * TileSide, row * TileSide, column * TileSide + 1, row * TileSide + 1},
                [&](const TTilePart& part) {
                    // The part starts at the tile's first pixel, whose rows follow each other.
                    const int inWidth = std::min(TileSide, surface.Width() - column * TileSide);
                    // Only the part inside the surface is compared, so an edge tile of one colour
                    // still takes the short form whatever lies in its unused words.
                    const int inHeight = std::min(TileSide, surface.Height() - row * TileSide);
                    const std::uint32_t first = GetLE32(part.Pixels);
                    bool one = true;
                    // Testing one in both loops ends the comparison at the first pixel that
                    // differs.
                    for (int y = 0; one && y < inHeight; ++y)
                        for (int x = 0; one && x < inWidth; ++x)
                            one = GetLE32(part.Pixels + std::size_t(y) * TTile::Stride +
                                          std::size_t(x) * 4) == first;
                    if (one) {
                        stream.WriteBuffer(&TileOneWord, 1);
                        PutU32(stream, first);
                    } else {
                        stream.WriteBuffer(&TileWords, 1);
                        // The whole tile goes out, unused words at the surface's edge included, so
                        // each such entry has the same size and the reader can skip it unread.
                        stream.WriteBuffer(part.Pixels, TTile::Bytes);
                    }
                });
        }
    }
    PutPiece(stream, state);
    const std::int64_t end = stream.Position();
    // Leaves out the length field itself: a section starting at 100 whose body ends at 250 has
    // length 250 - 100 - 8 = 142.
    const std::uint64_t length = std::uint64_t(end - start) - SectionFrameBytes;
    stream.SetPosition(start);
    PutU64(stream, length);
    stream.SetPosition(end);
    // At this point body and length are written but the section does not count yet. An exception
    // raised here leaves it uncommitted.
    if (beforeCommit)
        beforeCommit();
    stream.WriteBuffer(CommitMagic.data(), CommitMagic.size());
    // The same length again; ParseTiled accepts the section only when both agree.
    PutU64(stream, length);
}

// One pass over the file from the magic to its end. Without into it only checks, moving past
// pixels, names and points; with into it also decodes them, once a first pass has found the
// whole file sound and within the budget.
TRecoverySummary Parse(TStream& stream, TRecoveryState* into) {
    // Starts as zeros and is filled with Read, which may return fewer bytes. A stream too short
    // for the magic then fails the comparison and is reported as an invalid recovery file.
    std::array<std::uint8_t, Magic.size()> magic{};
    stream.Read(magic.data(), magic.size());
    if (magic != Magic)
        throw EInvalidRecoveryFile();
    const std::uint32_t version = Required([&] { return GetU32(stream); });
    // The tiled form may end in an unfinished section. The flat form below must be complete to its
    // last byte.
    if (version == TiledRecoveryFileVersion)
        return ParseTiled(stream, into);
    if (version != FirstVersion && version != RecoveryFileVersion)
        throw EInvalidRecoveryFile();

    TRecoverySummary summary;
    summary.FileName = GetString(stream, MaxRecoveryNameBytes);
    std::uint8_t mode = 0;
    int itemIndex = 0;
    Required([&] {
        summary.Width = GetI32(stream);
        summary.Height = GetI32(stream);
        mode = GetU8(stream);
        itemIndex = GetI32(stream);
        return 0;
    });
    const int width = summary.Width;
    const int height = summary.Height;
    // A file of the first version cannot ask for a fixed size, so that mode counts as damage
    // there.
    const bool modeKnown =
        mode == ModeFollowsWindow || (mode == ModeFixed && version != FirstVersion);
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide ||
        std::int64_t(width) * height > MaxBitmapPixels || !modeKnown)
        throw EInvalidRecoveryFile();
    if (into) {
        into->FileName = summary.FileName;
        into->Width = width;
        into->Height = height;
        into->FixedSize = mode == ModeFixed;
        into->ItemIndex = itemIndex;
    }

    // The layers: the count is checked before anything is read for it, and every layer must
    // hold the whole picture, so a small file cannot ask for large layers.
    const std::int32_t count = Required([&] { return GetI32(stream); });
    if (count < 0)
        throw EInvalidLayerFile();
    if (count > MaxLayerCount)
        throw EInvalidRecoveryFile();
    summary.Layers = count;
    // Empty pictures are compared in normalized form, so layers of 0 x 0 fit a picture of 0 x 5.
    const TBmpExtent pictureSize = Normalized({width, height});
    if (into)
        into->Layers.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t visible = Required([&] { return GetU8(stream); });
        // Start of the layer's BMP. Its headers are walked and its size compared first; the
        // decoding pass then comes back here for the pixels.
        const std::int64_t at = stream.Position();
        const TBmpExtent extent = SkipWholeBmp(stream);
        if (extent.Width != pictureSize.Width || extent.Height != pictureSize.Height)
            throw EInvalidRecoveryFile();
        if (into) {
            stream.SetPosition(at);
            TLayerRecord layer{visible, std::make_unique<TBitmap>()};
            ReadBmpInto(stream, *layer.Bitmap, width, height);
            into->Layers.push_back(std::move(layer));
        }
    }
    // The stack's work layer beside them.
    summary.Bytes =
        (std::uint64_t(count) + 1) * LayerBytes(std::uint64_t(width), std::uint64_t(height));

    // Gives each layer a name, an empty one for a file of the first version, which has none to
    // read.
    if (into)
        into->LayerNames.resize(std::size_t(count));
    if (version != FirstVersion) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (into) {
                into->LayerNames[std::size_t(i)] = GetString(stream);
                summary.Bytes += into->LayerNames[std::size_t(i)].size();
            } else {
                // The checking pass skips the name without allocating it, but adds the same number
                // of bytes as the decoding pass does.
                const std::uint32_t bytes = Required([&] { return GetU32(stream); });
                SkipBytes(stream, bytes);
                summary.Bytes += bytes;
            }
        }
    }

    summary.HasPiece =
        ParsePiece(stream, width, height, into ? &into->Piece : nullptr, summary.Bytes);
    // Nothing may follow the piece in this form.
    if (stream.Remaining() != 0)
        throw EInvalidRecoveryFile();
    return summary;
}

} // namespace

// Takes the layers' tiles by Share and leaves each record's Bitmap null, which sends the writers
// down their tile path. FileName and Piece are not set here and remain for the caller to fill in.
TRecoveryState SnapshotDocument(const TLayerStack& stack) {
    TRecoveryState state;
    const TRect picture = stack.PictureRect();
    state.Width = int(picture.Width());
    state.Height = int(picture.Height());
    state.FixedSize = stack.Frame().FixedSize();
    state.ItemIndex = stack.ItemIndex();
    state.Layers.reserve(std::size_t(stack.Count()));
    state.LayerNames.reserve(std::size_t(stack.Count()));
    for (int i = 0; i < stack.Count(); ++i) {
        const TImageLayer& layer = *stack.GetLayer(i);
        state.Layers.push_back({layer.VisibleByte(), nullptr, layer.Surface().Share()});
        state.LayerNames.push_back(layer.Name());
        // The layer's address serves as its identity; PlanTiles compares it and does not follow
        // it.
        state.LayerIds.push_back(&layer);
        state.LayerOpacities.push_back(std::uint8_t(layer.Opacity()));
        state.LayerModes.push_back(layer.Mode());
    }
    return state;
}

// Writes the flat form and uses the state up: each layer's pixels are released once written, so
// the state cannot be written or restored afterwards. The form has no field for a layer's opacity
// or blend mode.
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
        if (!layer.Bitmap && layer.Tiles) {
            // The file keeps whole 24-bit pictures: one layer at a time is made one.
            layer.Bitmap = std::make_unique<TBitmap>();
            layer.Bitmap->SetPixelFormat(pf24bit);
            layer.Bitmap->SetSize(layer.Tiles->Width(), layer.Tiles->Height());
            layer.Tiles->CopyTo(*layer.Bitmap, 0, 0, layer.Tiles->BoundsRect());
            // The layer's share of its tiles is given up before saving, and its picture right
            // after, so whole pictures made from tiles do not pile up.
            layer.Tiles.reset();
        }
        layer.Bitmap->SaveToStream(stream);
        layer.Bitmap.reset();
    }
    const std::string unnamed;
    // Names follow after all layers. The reader expects one for each layer, so a short list is
    // filled up with empty ones.
    for (std::size_t i = 0; i < state.Layers.size(); ++i)
        PutString(stream, i < state.LayerNames.size() ? state.LayerNames[i] : unnamed);

    PutPiece(stream, state);
}

// Starts a new tiled file with magic, version and one whole section, in which no layer has a
// source. AppendRecoveryChanges can then add to it.
void WriteTiledRecoveryFile(TStream& stream, const TRecoveryState& state) {
    stream.WriteBuffer(Magic.data(), Magic.size());
    PutU32(stream, TiledRecoveryFileVersion);
    const TLayerSurfaces layers(state);
    std::uint64_t tiles = 0;
    WriteSection(stream, state, layers, PlanTiles(nullptr, nullptr, state, layers, tiles), true,
                 {});
}

// Plans both ways of saving the state without writing either, so that a caller can choose. Both
// byte counts are upper limits, since blank and one-colour tiles are counted at full size.
TRecoveryChangeCost RecoveryChangeCost(const TRecoveryState& previous,
                                       const TRecoveryState& state) {
    const TLayerSurfaces before(previous);
    const TLayerSurfaces layers(state);
    TRecoveryChangeCost cost;
    const std::vector<TTilePlan> plans = PlanTiles(&previous, &before, state, layers, cost.Tiles);
    for (const TTilePlan& plan : plans)
        cost.ChangedTiles += plan.Tiles.size();
    cost.ChangeBytes = SectionBytes(state, plans);
    std::uint64_t tiles = 0;
    // The extra 8 bytes are the magic and the version, which an appended section does not repeat.
    cost.WholeBytes = 8 + SectionBytes(state, PlanTiles(nullptr, nullptr, state, layers, tiles));
    return cost;
}

// The stream must stand right behind the last committed section, because the section is written
// from the current position. previous must be the state that section holds, with its layers in the
// same order; otherwise the stored source indexes would pick wrong layers.
void AppendRecoveryChanges(TStream& stream, const TRecoveryState& previous,
                           const TRecoveryState& state, const std::function<void()>& beforeCommit) {
    const TLayerSurfaces before(previous);
    const TLayerSurfaces layers(state);
    std::uint64_t tiles = 0;
    WriteSection(stream, state, layers, PlanTiles(&previous, &before, state, layers, tiles), false,
                 beforeCommit);
}

TRecoverySummary ScanRecoveryFile(TStream& stream) {
    return Parse(stream, nullptr);
}

TRecoveryState ReadRecoveryFile(TStream& stream) {
    // The scan moves the stream, and the file need not begin at position 0, so the start is kept
    // for the second pass.
    const std::int64_t start = stream.Position();
    // Checked between the passes, so a file beyond the memory budget raises before any layer is
    // decoded.
    if (ScanRecoveryFile(stream).Bytes > MemoryBudget())
        throw EOutOfMemory();
    stream.SetPosition(start);
    TRecoveryState state;
    Parse(stream, &state);
    return state;
}

// Uses the state up: pixels and names move into the stack.
void RestoreDocument(TLayerStack& stack, TRecoveryState& state) {
    TLoadedLayers loaded;
    loaded.Width = state.Width;
    loaded.Height = state.Height;
    loaded.Layers.reserve(state.Layers.size());
    for (TLayerRecord& record : state.Layers) {
        // A record brings tiles from a snapshot or tiled file, or a bitmap from a flat one, and
        // the layer is built from whichever it has.
        auto layer = record.Tiles ? std::make_unique<TImageLayer>(std::move(record.Tiles))
                                  : std::make_unique<TImageLayer>(std::move(record.Bitmap));
        layer->SetVisible(record.Visible);
        // Taken before the push, so it is the index of the current record.
        const std::size_t i = loaded.Layers.size();
        // A flat file leaves the opacity and mode lists empty; its layers then keep what a new
        // TImageLayer starts with.
        if (i < state.LayerOpacities.size())
            layer->SetOpacity(state.LayerOpacities[i]);
        if (i < state.LayerModes.size())
            layer->SetMode(state.LayerModes[i]);
        loaded.Layers.push_back(std::move(layer));
    }
    state.Layers.clear();
    // A fixed picture without layers takes the file's size from a new picture first; one the
    // stack cannot make keeps the size it has.
    if (state.FixedSize && loaded.Layers.empty())
        stack.Frame().NewPicture(state.Width, state.Height);
    stack.LoadPicture(std::move(loaded));
    stack.Frame().SetFixedSize(state.FixedSize);
    // Names and the selected item refer to the loaded layers, so they are set after LoadPicture.
    stack.SetLayerNames(std::move(state.LayerNames));
    stack.SetItemIndex(state.ItemIndex);
}
