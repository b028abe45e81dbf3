#pragma once
// TSelectionMask: which pixels of the picture are selected, one flag a pixel, with the
// picture's size. Pixels outside it are never selected. Its users read and write it by pixel
// and by runs of a row only, so the storage behind it can change without them.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// How a new selection meets the one there is.
enum class TSelectMode : std::uint8_t {
    Replace,   // the new one alone
    Add,       // either
    Subtract,  // the old one without the new one
    Intersect, // both
};

class TSelectionMask {
public:
    // A 0 x 0 mask: nothing selected.
    TSelectionMask() = default;
    // Nothing selected, width x height (negative sizes count as 0).
    TSelectionMask(int width, int height);
    TSelectionMask(const TSelectionMask& other);
    TSelectionMask& operator=(const TSelectionMask& other);
    TSelectionMask(TSelectionMask&&) noexcept = default;
    TSelectionMask& operator=(TSelectionMask&&) noexcept = default;

    // The pixels of rect, or inside the closed even-odd outline through points (the free-form
    // lift's rule), on a width x height mask.
    static TSelectionMask FromRect(int width, int height, const TRect& rect);
    static TSelectionMask FromPolygon(int width, int height, std::span<const TPoint> points);
    // A run of pixels of one row: columns From..To-1.
    struct TRun {
        int From;
        int To;
    };
    // The runs of each row, top row first (rows past the last given hold none), each run
    // within the mask and the runs of a row apart and left to right. Large masks are written
    // by every thread of the shared worker pool.
    static TSelectionMask FromRuns(int width, int height,
                                   const std::vector<std::vector<TRun>>& rows);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < FWidth && y < FHeight &&
               FBits[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] != 0;
    }
    // Whether no pixel is selected.
    bool Empty() const { return FBounds.IsEmpty(); }
    // The smallest rectangle holding every selected pixel; empty when none is.
    const TRect& Bounds() const { return FBounds; }

    // Selects columns x0..x1-1 of row y, clipped to the mask.
    void SelectRun(int y, int x0, int x1);
    // Calls visit(x0, x1) for each run of selected pixels of row y, left to right, x1 past
    // the run's last pixel.
    template <typename Visit> void ForEachRun(int y, Visit&& visit) const {
        if (y < FBounds.Top || y >= FBounds.Bottom)
            return;
        const std::uint8_t* row = Row(y);
        int x = FBounds.Left;
        while (x < FBounds.Right) {
            while (x < FBounds.Right && row[x] == 0)
                ++x;
            const int start = x;
            while (x < FBounds.Right && row[x] != 0)
                ++x;
            if (x > start)
                visit(start, x);
        }
    }

    // Meets other (of any size; what lies outside this mask is dropped) by mode.
    void Combine(const TSelectionMask& other, TSelectMode mode);
    // Every pixel of the mask changes between selected and not.
    void Invert();
    // The same selection moved by (dx, dy) on a mask of the same size; what leaves it goes.
    TSelectionMask Moved(int dx, int dy) const;

    // The bytes the mask holds.
    std::size_t Bytes() const { return Size(); }
    bool operator==(const TSelectionMask& other) const;

private:
    // Pixels not yet written: whoever asks for it writes every byte.
    struct TUnwritten {};
    TSelectionMask(int width, int height, TUnwritten);
    std::size_t Size() const { return std::size_t(FWidth) * std::size_t(FHeight); }
    std::uint8_t* Row(int y) { return FBits.get() + std::size_t(y) * std::size_t(FWidth); }
    const std::uint8_t* Row(int y) const {
        return FBits.get() + std::size_t(y) * std::size_t(FWidth);
    }
    // Finds the bounds anew after a change that may have unselected pixels.
    void FindBounds();

    int FWidth = 0;
    int FHeight = 0;
    std::unique_ptr<std::uint8_t[]> FBits;
    TRect FBounds;
};
