/*
 * Stores a picture as a grid of shared tiles, where an empty slot stands for transparent pixels,
 * and copies a grid or tile only when it is about to be written while something else holds it.
 * Writes go through OwnGrid and then Own, while reads take the tile or the blank one. Inside a
 * TKeep, the old tile of a slot is put aside before its first change; the outermost keep puts
 * these back when an exception ends it and drops them otherwise. Share and Assign only take
 * references, so they copy no pixels.
 */
#include "platform/TileSurface.h"

#include "platform/BitmapRows.h"
#include "platform/BlitRows.h"
#include "platform/Errors.h"
#include "platform/OutOfMemoryFault.h"
#include "platform/TileCanvas.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>

namespace {

// Rounds up: 64 pixels need 1 tile, 65 need 2, and 0 need none.
int TilesFor(int side) {
    return (side + TTileSurface::TileSide - 1) / TTileSurface::TileSide;
}

// A tile of its own for slot: a new transparent one for blank, a copy of a shared one.
TTile& Own(std::shared_ptr<TTile>& slot) {
    if (!slot || slot.use_count() > 1) {
        if (TOutOfMemoryFault::Fails())
            throw EOutOfMemory();
        try {
            slot = slot ? std::make_shared<TTile>(*slot) : std::make_shared<TTile>();
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
    } else {
        // A snapshot freed on another thread read the tile before it let go of it.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    slot->Touch();
    return *slot;
}

} // namespace

TTileSurface::TTileSurface()
    : FGrid(std::make_shared<TGrid>()), FCanvas(std::make_unique<TTileCanvas>(*this)) {}

TTileSurface::TTileSurface(int width, int height) : TTileSurface() {
    SetSize(width, height);
}

// Defined here, where TTileCanvas is complete, as unique_ptr needs that to delete it.
TTileSurface::~TTileSurface() = default;

TTileCanvas& TTileSurface::Canvas() {
    return *FCanvas;
}

// The new grid holds the tiles of the old one where both have tiles; the edge tiles of a
// smaller surface get the pixels beyond it cleared. Everything happens on the new grid, whose
// tiles are all shared with the old one, so a failure leaves the surface as it was.
void TTileSurface::SetSize(int width, int height) {
    if (width < 0 || height < 0 || width > MaxSurfaceSide || height > MaxSurfaceSide)
        throw EOutOfMemory();
    if (width == FWidth && height == FHeight)
        return;
    const int columns = TilesFor(width);
    const int rows = TilesFor(height);
    // The grid is the memory a size change takes, and counts as one buffer.
    if (TOutOfMemoryFault::Fails())
        throw EOutOfMemory();
    std::shared_ptr<TGrid> grid;
    try {
        grid = std::make_shared<TGrid>(std::size_t(columns) * std::size_t(rows));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    TGrid& tiles = *grid;
    const auto slot = [&](int column, int row) -> std::shared_ptr<TTile>& {
        return tiles[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    };
    for (int row = 0; row < std::min(rows, FRows); ++row)
        for (int column = 0; column < std::min(columns, FColumns); ++column)
            slot(column, row) =
                (*FGrid)[std::size_t(row) * std::size_t(FColumns) + std::size_t(column)];
    // At width 100 the last column uses 36 pixels, so bytes 144 to 255 of each row are cleared.
    // Left as they were, they would reappear when the surface grows again.
    const int keepX = width % TileSide;
    const int keepY = height % TileSide;
    if (width < FWidth && keepX != 0)
        for (int row = 0; row < std::min(rows, FRows); ++row)
            if (std::shared_ptr<TTile>& tile = slot(columns - 1, row)) {
                TTile& own = Own(tile);
                for (int y = 0; y < TileSide; ++y)
                    std::memset(own.Row(y) + std::size_t(keepX) * 4, 0,
                                std::size_t(TileSide - keepX) * 4);
            }
    if (height < FHeight && keepY != 0)
        for (int column = 0; column < std::min(columns, FColumns); ++column)
            if (std::shared_ptr<TTile>& tile = slot(column, rows - 1)) {
                // The corner tile may already be this grid's own from the pass above; Own then
                // returns it without another copy.
                TTile& own = Own(tile);
                for (int y = keepY; y < TileSide; ++y)
                    std::memset(own.Row(y), 0, TTile::Stride);
            }
    // From here to Changed nothing can fail, so size and grid change together.
    FGrid = std::move(grid);
    FWidth = width;
    FHeight = height;
    FColumns = columns;
    FRows = rows;
    Changed(BoundsRect());
}

std::unique_ptr<TTileSurface> TTileSurface::Share() const {
    auto snapshot = std::make_unique<TTileSurface>();
    snapshot->TakeTiles(*this);
    return snapshot;
}

void TTileSurface::Assign(const TTileSurface& other) {
    // Assigning a surface to itself changes nothing but still notifies.
    if (&other != this)
        TakeTiles(other);
    Changed(BoundsRect());
}

// Only the grid and size trade places: each surface keeps its own canvas and handler, and neither
// is notified.
void TTileSurface::Exchange(TTileSurface& other) noexcept {
    std::swap(FGrid, other.FGrid);
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    std::swap(FColumns, other.FColumns);
    std::swap(FRows, other.FRows);
}

void TTileSurface::TakeTiles(const TTileSurface& other) {
    FGrid = other.FGrid;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FColumns = other.FColumns;
    FRows = other.FRows;
}

TRect TTileSurface::Erase(const TRect& rect) {
    const TRect area = IntersectRect(rect, BoundsRect());
    if (area.IsEmpty())
        return {};
    const TKeep keep(*this);
    for (int row = area.Top / TileSide; row <= (area.Bottom - 1) / TileSide; ++row)
        for (int column = area.Left / TileSide; column <= (area.Right - 1) / TileSide; ++column) {
            // An empty slot is already transparent; leaving it early avoids copying a shared grid
            // for nothing.
            if (!TileAt(column, row))
                continue;
            std::shared_ptr<TTile>& slot =
                OwnGrid()[std::size_t(row) * std::size_t(FColumns) + std::size_t(column)];
            // Clipped to the surface, so an edge tile counts as covered once its used part is: on
            // a surface 100 wide the second column ends at 100, not 128.
            const TRect tile = IntersectRect(
                {column * TileSide, row * TileSide, (column + 1) * TileSide, (row + 1) * TileSide},
                BoundsRect());
            const TRect part = IntersectRect(tile, area);
            // A tile held elsewhere too is let go of whole, which saves copying pixels only to
            // zero them.
            if (part == tile && slot.use_count() > 1) {
                if (FKeepDepth > 0)
                    KeepTile(std::size_t(row) * std::size_t(FColumns) + std::size_t(column));
                slot.reset();
                continue;
            }
            TTile& own = OwnTile(column, row);
            for (int y = int(part.Top); y < int(part.Bottom); ++y)
                std::memset(own.Row(y - row * TileSide) +
                                std::size_t(part.Left - column * TileSide) * 4,
                            0, std::size_t(part.Width()) * 4);
        }
    return area;
}

bool TTileSurface::SharesTile(const TTileSurface& other, int column, int row) const {
    if (column < 0 || row < 0 || column >= FColumns || row >= FRows || column >= other.FColumns ||
        row >= other.FRows)
        return false;
    // Two empty slots compare equal and so count as shared.
    return TileAt(column, row) == other.TileAt(column, row);
}

std::size_t TTileSurface::TileCount() const {
    return std::size_t(
        std::count_if(FGrid->begin(), FGrid->end(),
                      [](const std::shared_ptr<TTile>& tile) { return bool(tile); }));
}

// Shared tiles are counted in full for every surface that holds them, so sums over several
// surfaces run high.
std::size_t TTileSurface::MemoryBytes() const {
    return sizeof(*this) + sizeof(TGrid) + FGrid->capacity() * sizeof((*FGrid)[0]) +
           TileCount() * sizeof(TTile);
}

void TTileSurface::Changed(const TRect& area) {
    FLastChange = area;
    if (OnChange)
        OnChange(this);
}

// Must run before a tile's use count is looked at: two surfaces on one grid hold each tile through
// a single reference, and only copying the grid raises the count to 2, which makes Own copy the
// tile.
TTileSurface::TGrid& TTileSurface::OwnGrid() {
    if (FGrid.use_count() > 1) {
        try {
            FGrid = std::make_shared<TGrid>(*FGrid);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
    } else {
        // A snapshot freed on another thread read the grid before it let go of it.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *FGrid;
}

TTile& TTileSurface::OwnTile(int column, int row) {
    const std::size_t index = std::size_t(row) * std::size_t(FColumns) + std::size_t(column);
    std::shared_ptr<TTile>& slot = OwnGrid()[index];
    // There is nothing to put aside when no keep is open, or when this keep already made the tile
    // and no snapshot has taken it since.
    if (FKeepDepth == 0 || (slot && slot->KeepMark() == FKeepMark && slot.use_count() == 1))
        return Own(slot);
    // The held tile makes the slot's tile shared, so Own writes a copy.
    KeepTile(index);
    try {
        TTile& own = Own(slot);
        own.SetKeepMark(FKeepMark);
        return own;
    } catch (...) {
        // The entry is taken back, since the slot still holds its old tile and nothing was
        // changed.
        FKept.pop_back();
        throw;
    }
}

void TTileSurface::KeepTile(std::size_t slot) {
    try {
        // An empty slot is kept as a null tile, so putting it back makes the slot empty again.
        FKept.emplace_back(slot, (*FGrid)[slot]);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

namespace {
std::atomic<std::uint32_t> NextKeepMark{1};
}

// The count of exceptions in flight is noted so that a keep made during unwinding reacts only to a
// new one. With FScratch set the keep does nothing.
TTileSurface::TKeep::TKeep(TTileSurface& surface)
    : FSurface(surface), FExceptions(std::uncaught_exceptions()), FActive(!surface.FScratch) {
    if (FActive && FSurface.FKeepDepth++ == 0) {
        std::uint32_t mark = NextKeepMark.fetch_add(1, std::memory_order_relaxed);
        // 0 means no mark, so it is skipped when the counter wraps.
        if (mark == 0)
            mark = NextKeepMark.fetch_add(1, std::memory_order_relaxed);
        FSurface.FKeepMark = mark;
    }
}

TTileSurface::TKeep::~TKeep() {
    if (!FActive || --FSurface.FKeepDepth > 0)
        return;
    if (std::uncaught_exceptions() > FExceptions && !FSurface.FKept.empty()) {
        try {
            // The tiles were written through a grid of the surface's own; a snapshot taken
            // since shares it, and keeps what it was given.
            TGrid& grid = FSurface.OwnGrid();
            // Newest first: a slot put aside twice, because a snapshot took its tile in between,
            // ends with its oldest tile.
            for (auto kept = FSurface.FKept.rbegin(); kept != FSurface.FKept.rend(); ++kept)
                grid[kept->first] = std::move(kept->second);
        } catch (const EOutOfMemory&) {
            // No memory for a grid of its own: the tiles written stay, as nothing may raise
            // while an exception unwinds.
        }
    }
    FSurface.FKept.clear();
    FSurface.FKeepMark = 0;
}

// The run ends at the tile's edge or the surface's, whichever is nearer: x 70 on a width of 100 is
// pixel 6 of its tile, with 58 left there and 30 in the surface, so 30.
TRowRun TTileSurface::Write(int x, int y) {
    const int inTile = x & (TileSide - 1);
    TTile& tile = OwnTile(x / TileSide, y / TileSide);
    return {tile.Row(y & (TileSide - 1)) + std::size_t(inTile) * 4,
            std::min(TileSide - inTile, FWidth - x),
            std::min(TileSide - (y & (TileSide - 1)), FHeight - y), TTile::Stride};
}

TConstRowRun TTileSurface::Read(int x, int y) const {
    const int inTile = x & (TileSide - 1);
    const TTile* tile = TileAt(x / TileSide, y / TileSide);
    return {(tile ? *tile : TTile::Blank()).Row(y & (TileSide - 1)) + std::size_t(inTile) * 4,
            std::min(TileSide - inTile, FWidth - x),
            std::min(TileSide - (y & (TileSide - 1)), FHeight - y), TTile::Stride};
}

TTilePart TTileSurface::Part(int column, int row, const TRect& area) const {
    const int left = column * TileSide;
    const int top = row * TileSide;
    const TRect part = IntersectRect(area, {left, top, left + TileSide, top + TileSide});
    const TTile* tile = TileAt(column, row);
    // Found for the tile's whole used extent, not just the part within area; ReleaseEmptyTiles
    // depends on that to drop a tile without losing pixels outside its rectangle.
    const TTileContent content =
        tile ? tile->Content(std::min(TileSide, FWidth - left), std::min(TileSide, FHeight - top))
             : TTileContent::Empty;
    return {column, row, part, content,
            (tile ? *tile : TTile::Blank()).Row(part.Top - top) +
                std::size_t(part.Left - left) * 4};
}

void TTileSurface::CopyTo(TBitmap& bitmap, int x, int y, const TRect& area) const {
    TBitmapRows target(bitmap);
    BlitRows(target, TBox{x, y, std::int64_t(x) + area.Width(), std::int64_t(y) + area.Height()},
             *this, area, TKeyMode::Copy, NoKey, 0);
}

void TTileSurface::CopyFrom(int x, int y, const TBitmap& bitmap, const TRect& area) {
    // Spans both steps, so that a failure while releasing also undoes the copy.
    const TKeep keep(*this);
    const TRect written =
        BlitRows(*this, TBox{x, y, std::int64_t(x) + area.Width(), std::int64_t(y) + area.Height()},
                 TConstBitmapRows(bitmap), area, TKeyMode::Copy, NoKey, 0);
    ReleaseEmptyTiles(written);
}

void TTileSurface::ReleaseEmptyTiles(const TRect& rect) {
    ForEachTile(rect, [this](const TTilePart& part) {
        const std::size_t index =
            std::size_t(part.Row) * std::size_t(FColumns) + std::size_t(part.Column);
        if (!TileAt(part.Column, part.Row) || part.Content != TTileContent::Empty)
            return;
        std::shared_ptr<TTile>& slot = OwnGrid()[index];
        if (FKeepDepth > 0)
            KeepTile(index);
        slot.reset();
    });
}
