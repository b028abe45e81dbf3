#pragma once
// TTileSurface: a picture of width x height premultiplied 32-bit pixels (Tile.h) kept as a
// grid of 64 x 64 tiles. A tile never written is the shared blank tile and costs no memory;
// tiles are shared by reference count with snapshots (Share) and copied on their first write.
//
// Pixels are reached only through runs of rows (a run never crosses a tile), row cursors and
// a walk over the tiles a rectangle touches; with them the surface is a pixel target of
// PixelRows.h, which its canvas draws on. A pixel of alpha 0 is the key colour: writing the
// key colour's word stores alpha 0, reading alpha 0 gives it, and every other word is stored
// opaque. Pixels of edge tiles beyond the surface stay transparent.

#include "platform/PixelRows.h"
#include "platform/Tile.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class TBitmap;
class TTileCanvas;

// The largest side a surface takes; larger sizes raise EOutOfMemory.
constexpr int MaxSurfaceSide = 65535;

// One tile's part of a rectangle: where it lies, what the tile holds and its pixels, Pixels
// being the part's top-left pixel and TTile::Stride the step from row to row.
struct TTilePart {
    int Column = 0;
    int Row = 0;
    TRect Area;
    TTileContent Content = TTileContent::Empty;
    const std::uint8_t* Pixels = nullptr;
};

class TTileSurface : public TObject {
public:
    static constexpr int TileSide = TTile::Side;

    TTileSurface();
    TTileSurface(int width, int height);
    ~TTileSurface() override;
    TTileSurface(const TTileSurface&) = delete;
    TTileSurface& operator=(const TTileSurface&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    // Pixels inside both sizes keep their value, new ones are transparent. Notifies once for a
    // real change; raises EOutOfMemory for a negative or too large side, leaving the surface
    // as it was.
    void SetSize(int width, int height);

    // A surface of the same size holding the same tiles: copies no pixels. It may be read and
    // freed on another thread while this one goes on being written.
    std::unique_ptr<TTileSurface> Share() const;
    // Takes other's size and tiles, sharing them; notifies once.
    void Assign(const TTileSurface& other);
    // While a keep lives, the first write to each tile goes to a copy and the tile as it was
    // is held, so that an operation raising part-way (a tile copy refused for want of
    // memory) leaves every pixel as it was: the keep's end under an exception puts the held
    // tiles back, without notifying; its normal end lets them go. Keeps nest, the outermost
    // deciding. Inside one the surface keeps its size (no SetSize or Assign). A scratch
    // surface, redrawn whole by its user after any refusal, keeps nothing.
    class TKeep {
    public:
        explicit TKeep(TTileSurface& surface);
        ~TKeep();
        TKeep(const TKeep&) = delete;
        TKeep& operator=(const TKeep&) = delete;

    private:
        TTileSurface& FSurface;
        int FExceptions;
        bool FActive;
    };
    void SetScratch(bool scratch) { FScratch = scratch; }

    // Exchanges size and tiles with other, without notifying; needs no memory.
    void Exchange(TTileSurface& other) noexcept;

    // Whether both surfaces hold the very same tile at (column, row), blank counting as one.
    bool SharesTile(const TTileSurface& other, int column, int row) const;
    // Makes the pixels of rect transparent without notifying, returning the part inside the
    // surface. Blank tiles stay blank and a shared tile it covers becomes blank, so neither
    // costs a copy; a tile held once keeps its memory for the next drawing. Raises
    // EOutOfMemory when a shared tile it cuts through cannot be copied, leaving every pixel.
    TRect Erase(const TRect& rect);
    // Makes every tile the rectangle touches that holds only transparent pixels blank.
    void ReleaseEmptyTiles(const TRect& rect);
    // Tiles written so far, each costing its pixels.
    std::size_t TileCount() const;
    // The memory the surface holds: its grid and the tiles it refers to.
    std::size_t MemoryBytes() const;

    TTileCanvas& Canvas();
    TNotifyEvent OnChange;
    // Records the rectangle an operation touched and notifies OnChange once.
    void Changed(const TRect& area);
    TRect LastChange() const { return FLastChange; }

    // The pixel target (PixelRows.h). Write gives the tile a copy of its own first (raising
    // EOutOfMemory when it cannot be had) and forgets its content.
    TStoredFormat Format() const { return TStoredFormat::Premultiplied32; }
    int Bpp() const { return 4; }
    TRowRun Write(int x, int y);
    TConstRowRun Read(int x, int y) const;
    static void Store(std::uint8_t* p, std::uint32_t word) { StorePremultiplied(p, word); }
    static std::uint32_t Load(const std::uint8_t* p) { return LoadPremultiplied(p); }

    // Words of one row, the current tile held between calls: pixel words by the key colour's
    // rule (TCursor), or the stored premultiplied words as they are, alpha included
    // (TStoredCursor).
    template <std::uint32_t (*LoadWord)(const std::uint8_t*),
              void (*StoreWord)(std::uint8_t*, std::uint32_t)>
    class TRowCursor {
    public:
        TRowCursor(TTileSurface& surface, int y) : FSurface(surface), FY(y) {}
        std::uint32_t Load(int x) {
            if (x / TileSide != FReadColumn) {
                FReadColumn = x / TileSide;
                FRead = std::as_const(FSurface).Read(FReadColumn * TileSide, FY).Data;
            }
            return LoadWord(FRead + std::size_t(x & (TileSide - 1)) * 4);
        }
        void Store(int x, std::uint32_t word) {
            if (x / TileSide != FWriteColumn) {
                FWriteColumn = x / TileSide;
                FWrite = FSurface.Write(FWriteColumn * TileSide, FY).Data;
                if (FReadColumn == FWriteColumn)
                    FRead = FWrite;
            }
            StoreWord(FWrite + std::size_t(x & (TileSide - 1)) * 4, word);
        }

    private:
        TTileSurface& FSurface;
        int FY;
        int FReadColumn = -1;
        int FWriteColumn = -1;
        const std::uint8_t* FRead = nullptr;
        std::uint8_t* FWrite = nullptr;
    };
    static std::uint32_t LoadStored(const std::uint8_t* p) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        return word;
    }
    static void StoreStored(std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, 4); }
    using TCursor = TRowCursor<LoadPremultiplied, StorePremultiplied>;
    using TStoredCursor = TRowCursor<LoadStored, StoreStored>;
    TCursor Cursor(int y) { return {*this, y}; }
    TStoredCursor StoredCursor(int y) { return {*this, y}; }

    class TConstCursor {
    public:
        TConstCursor(const TTileSurface& surface, int y) : FSurface(surface), FY(y) {}
        std::uint32_t Load(int x) {
            if (x / TileSide != FColumn) {
                FColumn = x / TileSide;
                FRead = FSurface.Read(FColumn * TileSide, FY).Data;
            }
            return LoadPremultiplied(FRead + std::size_t(x & (TileSide - 1)) * 4);
        }

    private:
        const TTileSurface& FSurface;
        int FY;
        int FColumn = -1;
        const std::uint8_t* FRead = nullptr;
    };
    TConstCursor Cursor(int y) const { return {*this, y}; }

    // Calls visit(const TTilePart&) for each tile the rectangle touches inside the surface,
    // row of tiles by row of tiles.
    template <class Visit> void ForEachTile(const TRect& rect, Visit&& visit) const {
        const TRect area = IntersectRect(rect, BoundsRect());
        if (area.IsEmpty())
            return;
        for (int row = area.Top / TileSide; row <= (area.Bottom - 1) / TileSide; ++row)
            for (int column = area.Left / TileSide; column <= (area.Right - 1) / TileSide; ++column)
                visit(Part(column, row, area));
    }

    // Copies the rectangle area of this surface onto bitmap (pf24bit or pf32bit) with its
    // top-left at (x, y), transparent pixels becoming the key colour; parts outside either
    // are left out. Notifies nothing.
    void CopyTo(TBitmap& bitmap, int x, int y, const TRect& area) const;
    // Copies bitmap's rectangle area onto this surface with its top-left at (x, y), the key
    // colour becoming transparent and every other colour opaque; a tile left wholly
    // transparent becomes blank again and costs no memory. Notifies nothing.
    void CopyFrom(int x, int y, const TBitmap& bitmap, const TRect& area);

private:
    using TGrid = std::vector<std::shared_ptr<TTile>>;

    const TTile* TileAt(int column, int row) const {
        return (*FGrid)[std::size_t(row) * std::size_t(FColumns) + std::size_t(column)].get();
    }
    // The grid, made this surface's own first when a snapshot shares it: its tiles are then
    // shared one by one, and copied as they are written.
    TGrid& OwnGrid();
    TTile& OwnTile(int column, int row);
    // Under a keep, holds slot's tile as it was before its first change in this keep.
    void KeepTile(std::size_t slot);
    // Shares other's size and tiles.
    void TakeTiles(const TTileSurface& other);
    TTilePart Part(int column, int row, const TRect& area) const;

    int FWidth = 0;
    int FHeight = 0;
    int FColumns = 0;
    int FRows = 0;
    // Row of tiles by row of tiles; null for blank. Shared whole with snapshots until the
    // first write after one, so that taking a snapshot costs the same at any size.
    std::shared_ptr<TGrid> FGrid;
    std::unique_ptr<TTileCanvas> FCanvas;
    TRect FLastChange;
    bool FScratch = false;
    int FKeepDepth = 0;
    std::uint32_t FKeepMark = 0;
    // Slots and the tiles they held before this keep first changed them, oldest first.
    std::vector<std::pair<std::size_t, std::shared_ptr<TTile>>> FKept;
};
