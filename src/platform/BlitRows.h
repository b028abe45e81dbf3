#pragma once
// The copy behind Blit on any pair of pixel targets (PixelRows.h): 1:1 copies go run by run,
// stretched ones pixel by pixel through row cursors.

#include "platform/Blitter.h"
#include "platform/Box.h"
#include "platform/PixelRows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Copies count pixels from source (stored as from) to target (stored as to), source pixels
// equal to key copied, skipped or replaced by fill as mode says.
using TCopyRowFn = void (*)(const std::uint8_t* source, std::uint8_t* target, std::size_t count,
                            std::uint32_t key, std::uint32_t fill);
TCopyRowFn RowCopier(TKeyMode mode, TStoredFormat from, TStoredFormat to);

// Nearest source index for target index i when n target pixels cover m source pixels:
// the source pixel under the target pixel's centre.
inline std::int64_t NearestSource(std::int64_t i, std::int64_t n, std::int64_t m) {
    return std::int64_t((__int128(2 * i + 1) * m) / (2 * n));
}

// Blit (Blitter.h) from source onto target, which must not be the same target: a copy onto
// itself reads a snapshot.
template <class Target, class Source>
TRect BlitRows(Target& target, const TBox& dest, const Source& source, const TRect& from,
               TKeyMode mode, std::uint32_t key, std::uint32_t fill) {
    const TRect clipped = ClipToSize(target.Width(), target.Height(), dest);
    if (clipped.IsEmpty() || from.IsEmpty())
        return {};
    const std::int64_t dw = dest.Right - dest.Left;
    const std::int64_t dh = dest.Bottom - dest.Top;
    if (dw == from.Width() && dh == from.Height()) {
        const std::int64_t ox = from.Left - dest.Left;
        const std::int64_t oy = from.Top - dest.Top;
        const TBox inSource{std::max<std::int64_t>(from.Left, 0) - ox,
                            std::max<std::int64_t>(from.Top, 0) - oy,
                            std::min<std::int64_t>(from.Right, source.Width()) - ox,
                            std::min<std::int64_t>(from.Bottom, source.Height()) - oy};
        const TBox area{std::max<std::int64_t>(clipped.Left, inSource.Left),
                        std::max<std::int64_t>(clipped.Top, inSource.Top),
                        std::min<std::int64_t>(clipped.Right, inSource.Right),
                        std::min<std::int64_t>(clipped.Bottom, inSource.Bottom)};
        if (area.IsEmpty())
            return clipped;
        const TCopyRowFn copyRow = RowCopier(mode, source.Format(), target.Format());
        // Runs of the target and the source end at the same rows across a band of rows.
        for (std::int64_t y = area.Top; y < area.Bottom;) {
            std::int64_t rows = 0;
            for (std::int64_t x = area.Left; x < area.Right;) {
                const TRowRun to = target.Write(int(x), int(y));
                const TConstRowRun run = source.Read(int(x + ox), int(y + oy));
                const int count =
                    int(std::min<std::int64_t>({to.Count, run.Count, area.Right - x}));
                rows = std::min<std::int64_t>({to.Rows, run.Rows, area.Bottom - y});
                for (std::int64_t r = 0; r < rows; ++r)
                    copyRow(run.Data + std::size_t(r) * run.Stride,
                            to.Data + std::size_t(r) * to.Stride, std::size_t(count), key, fill);
                x += count;
            }
            y += rows;
        }
        return clipped;
    }
    // Stretch: map each target column and row to its source column and row once.
    std::vector<std::int64_t> columns(std::size_t(clipped.Width()));
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] =
            from.Left + NearestSource(clipped.Left + std::int64_t(i) - dest.Left, dw, from.Width());
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
        const std::int64_t sy = from.Top + NearestSource(y - dest.Top, dh, from.Height());
        if (sy < 0 || sy >= source.Height())
            continue;
        auto sourceRow = source.Cursor(int(sy));
        auto targetRow = target.Cursor(y);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::int64_t sx = columns[i];
            if (sx < 0 || sx >= source.Width())
                continue;
            std::uint32_t value = sourceRow.Load(int(sx));
            if (value == key && mode == TKeyMode::Skip)
                continue;
            if (value == key && mode == TKeyMode::Replace)
                value = fill;
            targetRow.Store(clipped.Left + int(i), value);
        }
    }
    return clipped;
}
