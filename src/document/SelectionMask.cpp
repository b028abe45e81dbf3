/*
 * Keeps a selection as one byte a pixel, row after row, together with the smallest rectangle
 * around the selected pixels. The factories and the editing calls write the bytes, and each has to
 * leave that rectangle matching them, because run walking and the empty test look at it instead of
 * the pixels. Code that only adds pixels can grow the rectangle as it goes; code that may clear
 * pixels, or writes rows directly, scans the mask again at the end. Each byte is 0 or 1, which the
 * bitwise operations, the comparison and the scan all rely on.
 */
#include "document/SelectionMask.h"

#include "platform/Region.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace {

// Masks of at least this many bytes are written on several threads.
constexpr std::size_t ParallelBytes = 256 * 1024;

} // namespace

// FBits is sized by Size(), so FWidth and FHeight must stay declared before it: members are
// initialised in declaration order. make_unique zeroes the bytes, which matches the empty FBounds.
TSelectionMask::TSelectionMask(int width, int height)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)),
      FBits(std::make_unique<std::uint8_t[]>(Size())) {}

// Skips the zeroing, so the bytes are indeterminate until the caller has written all of them.
TSelectionMask::TSelectionMask(int width, int height, TUnwritten)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)),
      FBits(std::make_unique_for_overwrite<std::uint8_t[]>(Size())) {}

TSelectionMask::TSelectionMask(const TSelectionMask& other)
    : FWidth(other.FWidth), FHeight(other.FHeight),
      FBits(std::make_unique_for_overwrite<std::uint8_t[]>(other.Size())), FBounds(other.FBounds) {
    // A default-made mask has a null FBits, which must not reach memcpy.
    if (Size() > 0)
        std::memcpy(FBits.get(), other.FBits.get(), Size());
}

TSelectionMask& TSelectionMask::operator=(const TSelectionMask& other) {
    // The copy is complete before the move assignment replaces anything, so a failed allocation
    // leaves this mask as it was.
    if (this != &other)
        *this = TSelectionMask(other);
    return *this;
}

bool TSelectionMask::operator==(const TSelectionMask& other) const {
    // FBounds follows from the bytes and needs no comparison.
    return FWidth == other.FWidth && FHeight == other.FHeight &&
           (Size() == 0 || std::memcmp(FBits.get(), other.FBits.get(), Size()) == 0);
}

TSelectionMask TSelectionMask::FromRect(int width, int height, const TRect& rect) {
    TSelectionMask mask(width, height);
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, mask.FHeight); ++y)
        mask.SelectRun(y, rect.Left, rect.Right);
    return mask;
}

TSelectionMask TSelectionMask::FromPolygon(int width, int height, std::span<const TPoint> points) {
    TSelectionMask mask(width, height);
    if (points.empty() || mask.FWidth == 0)
        return mask;
    const TPolygonRegion region(points);
    const auto [minY, maxY] = std::ranges::minmax(points, {}, &TPoint::Y);
    // The row of the lowest point is included: points with Y from 2 to 5 visit rows 2, 3, 4 and 5.
    for (int y = std::max(minY.Y, 0); y < std::min(maxY.Y + 1, mask.FHeight); ++y) {
        region.Row(y, 0, std::span(mask.Row(y), std::size_t(mask.FWidth)));
    }
    // The region wrote the rows directly, past SelectRun, so the bounds are still empty here.
    mask.FindBounds();
    return mask;
}

TSelectionMask TSelectionMask::FromRuns(int width, int height,
                                        const std::vector<std::vector<TRun>>& rows) {
    TSelectionMask mask(width, height, TUnwritten{});
    const int count = std::min(int(rows.size()), mask.FHeight);
    TRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    bool any = false;
    for (int y = 0; y < count; ++y) {
        const std::vector<TRun>& runs = rows[std::size_t(y)];
        if (runs.empty())
            continue;
        // Runs lie left to right, so the first and last give the row's extent. Row 1 with 2..4 and
        // 7..9 and row 2 with 1..3 give left 1, right 9, top 1, bottom 3.
        any = true;
        bounds.Left = std::min(bounds.Left, runs.front().From);
        bounds.Right = std::max(bounds.Right, runs.back().To);
        bounds.Top = std::min(bounds.Top, y);
        bounds.Bottom = y + 1;
    }
    mask.FBounds = any ? bounds : TRect{};
    // Each thread clears the rows it writes, so that the fresh memory is first touched on
    // every thread at once.
    constexpr int Band = 64;
    // Hands each band out once, so no two threads write the same row: with 150 rows the bands
    // start at 0, 64 and 128, and 192 ends the loop.
    std::atomic<int> next{0};
    const auto write = [&] {
        for (int top; (top = next.fetch_add(Band)) < mask.FHeight;)
            for (int y = top; y < std::min(top + Band, mask.FHeight); ++y) {
                std::memset(mask.Row(y), 0, std::size_t(mask.FWidth));
                if (y < count)
                    for (const TRun& run : rows[std::size_t(y)])
                        std::memset(mask.Row(y) + run.From, 1, std::size_t(run.To - run.From));
            }
    };
    if (mask.Size() < ParallelBytes)
        write();
    else
        TWorkerPool::Shared().Run(write);
    return mask;
}

void TSelectionMask::SelectRun(int y, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, FWidth);
    // Leaving here also keeps an empty or outside run from stretching FBounds.
    if (y < 0 || y >= FHeight || x0 >= x1)
        return;
    std::memset(Row(y) + x0, 1, std::size_t(x1 - x0));
    FBounds = UnionRect(FBounds, {x0, y, x1, y + 1});
}

// Each mode is one plain loop a row, which the compiler turns into wide operations.
void TSelectionMask::Combine(const TSelectionMask& other, TSelectMode mode) {
    const int width = std::min(FWidth, other.FWidth);
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* row = Row(y);
        // Null marks a row below the other mask, which counts as unselected: Replace and Intersect
        // clear it, Add and Subtract leave it alone.
        const std::uint8_t* theirs = y < other.FHeight ? other.Row(y) : nullptr;
        switch (mode) {
        case TSelectMode::Replace:
            std::memset(row, 0, std::size_t(FWidth));
            if (theirs)
                std::memcpy(row, theirs, std::size_t(width));
            break;
        case TSelectMode::Add:
            if (theirs)
                for (int x = 0; x < width; ++x)
                    row[x] |= theirs[x];
            break;
        case TSelectMode::Subtract:
            // With flags of 0 or 1, theirs ^ 1 is 0 exactly where the other mask is selected, so
            // the AND clears those pixels.
            if (theirs)
                for (int x = 0; x < width; ++x)
                    row[x] &= std::uint8_t(theirs[x] ^ 1);
            break;
        case TSelectMode::Intersect:
            if (theirs)
                for (int x = 0; x < width; ++x)
                    row[x] &= theirs[x];
            // Clears the columns the other mask does not reach: 6 to 9 for widths 10 and 6, or the
            // whole row without theirs.
            std::memset(row + (theirs ? width : 0), 0, std::size_t(FWidth - (theirs ? width : 0)));
            break;
        }
    }
    FindBounds();
}

void TSelectionMask::Invert() {
    for (std::size_t i = 0; i < Size(); ++i)
        FBits[i] ^= 1;
    FindBounds();
}

TSelectionMask TSelectionMask::Moved(int dx, int dy) const {
    TSelectionMask moved(FWidth, FHeight);
    // Rows outside the bounds hold no runs. SelectRun clips what leaves the mask and builds the
    // new bounds: 3..5 moved by -4 becomes -1..1 and is kept as 0..1.
    for (int y = FBounds.Top; y < FBounds.Bottom; ++y)
        ForEachRun(y, [&](int x0, int x1) {
            moved.SelectRun(y + dy, int(std::int64_t(x0) + dx), int(std::int64_t(x1) + dx));
        });
    return moved;
}

void TSelectionMask::FindBounds() {
    TRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    bool any = false;
    for (int y = 0; y < FHeight; ++y) {
        const std::uint8_t* row = Row(y);
        const std::uint8_t* end = row + FWidth;
        const std::uint8_t* first = std::find(row, end, std::uint8_t(1));
        if (first == end)
            continue;
        // Searching backwards, base() gives the position just past the last selected pixel: 0 1 1
        // 0 1 0 yields first 1 and last 5.
        const std::uint8_t* last = std::find(std::make_reverse_iterator(end),
                                             std::make_reverse_iterator(first), std::uint8_t(1))
                                       .base();
        any = true;
        bounds.Left = std::min(bounds.Left, int(first - row));
        bounds.Right = std::max(bounds.Right, int(last - row));
        bounds.Top = std::min(bounds.Top, y);
        bounds.Bottom = y + 1;
    }
    // Without a selected pixel the extreme starting values must not be stored, so an empty
    // rectangle replaces them.
    FBounds = any ? bounds : TRect{};
}
