#include "document/Composite.h"

#include "document/LayerStack.h"

#include <algorithm>
#include <utility>

TComposite::TComposite(const TLayerStack& stack) : FStack(stack) {
    FPicture.SetPixelFormat(pf32bit);
}

TRect TComposite::PictureRect() const {
    return FStack.PictureRect();
}

void TComposite::Repaint(const TRect& area) {
    ++FPaintCount;
    Compose(area);
    if (OnShow && !area.IsEmpty())
        OnShow(area);
}

void TComposite::Paint() {
    ++FPaintCount;
    Compose(PictureRect());
}

// Only the part the view shows is composed now; the rest is marked stale and composed when
// it comes into view.
void TComposite::Compose(const TRect& area) {
    Fit();
    const TRect inside = IntersectRect(area, PictureRect());
    if (inside.IsEmpty())
        return;
    const TRect shown = IntersectRect(inside, FShown);
    ForEachTile(inside, [&](std::size_t index, const TRect& tile) {
        const TRect part = IntersectRect(tile, inside);
        if (IntersectRect(part, FShown) != part)
            FStale[index] = 1;
        else if (IntersectRect(tile, shown) == tile)
            FStale[index] = 0;
    });
    if (!shown.IsEmpty())
        ComposeNow(shown);
}

void TComposite::ComposeNow(const TRect& area) {
    FCompositor.Compose(FPicture, area, ComposeOrder(FStack));
}

// Neighbouring stale tiles are composed as few large rectangles (runs along a row, runs of
// the same span in the rows below joined): long rows and large areas are what the compositor
// goes fastest on, spread over every core.
void TComposite::SetShownRect(const TRect& area) {
    FShown = area;
    Fit();
    std::vector<TRect> runs;
    ForEachTile(FShown, [&](std::size_t index, const TRect& tile) {
        // A tile coming into view is composed whole, so that a view moving in small steps
        // composes each tile once rather than its shown part at every step.
        if (!FStale[index])
            return;
        FStale[index] = 0;
        if (!runs.empty() && runs.back().Right == tile.Left && runs.back().Top == tile.Top)
            runs.back().Right = tile.Right;
        else
            runs.push_back(tile);
    });
    std::vector<TRect> areas;
    for (const TRect& run : runs) {
        const auto above = std::find_if(areas.begin(), areas.end(), [&](const TRect& joined) {
            return joined.Left == run.Left && joined.Right == run.Right && joined.Bottom == run.Top;
        });
        if (above != areas.end())
            above->Bottom = run.Bottom;
        else
            areas.push_back(run);
    }
    for (const TRect& part : areas)
        ComposeNow(part);
}

void TComposite::SetCheckerBackdrop(bool checker) {
    if (checker == FCompositor.CheckerBackdrop())
        return;
    FCompositor.SetCheckerBackdrop(checker);
    std::fill(FStale.begin(), FStale.end(), std::uint8_t(1));
}

void TComposite::Fit() {
    const TRect picture = PictureRect();
    const TRect old = FPicture.BoundsRect();
    if (old == picture)
        return;
    FPicture.SetSize(picture.Right, picture.Bottom);
    const int oldColumns =
        std::exchange(FStaleColumns, (picture.Right + StaleWidth - 1) / StaleWidth);
    std::vector<std::uint8_t> stale(std::size_t(FStaleColumns) *
                                    std::size_t((picture.Bottom + StaleHeight - 1) / StaleHeight));
    FStale.swap(stale);
    ForEachTile(picture, [&](std::size_t index, const TRect& tile) {
        const int column = tile.Left / StaleWidth;
        const int row = tile.Top / StaleHeight;
        const bool wasStale = column < oldColumns &&
                              std::size_t(row * oldColumns + column) < stale.size() &&
                              stale[std::size_t(row * oldColumns + column)];
        const bool grown = IntersectRect(tile, old) != tile;
        FStale[index] = wasStale || (grown && IntersectRect(tile, FShown) != tile);
    });
    FCompositor.Invalidate();
}

void TComposite::ForEachTile(const TRect& area,
                             const std::function<void(std::size_t, const TRect&)>& visit) const {
    const TRect picture = PictureRect();
    const TRect within = IntersectRect(area, picture);
    if (within.IsEmpty())
        return;
    for (int row = within.Top / StaleHeight; row * StaleHeight < within.Bottom; ++row)
        for (int column = within.Left / StaleWidth; column * StaleWidth < within.Right; ++column) {
            const TRect tile = IntersectRect({column * StaleWidth, row * StaleHeight,
                                              (column + 1) * StaleWidth, (row + 1) * StaleHeight},
                                             picture);
            visit(std::size_t(row * FStaleColumns + column), tile);
        }
}
