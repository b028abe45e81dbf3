/*
 * Keeps the swatches and the recent colours as two independent lists and restores their limits
 * inside each change. No method here leaves the swatches empty, and Step relies on that when it
 * takes the front, the back or a remainder by their number.
 */
#include "platform/Palette.h"

#include <algorithm>

const std::vector<TColor>& TPalette::DefaultColors() {
    static const std::vector<TColor> colors = {
        RGB(0, 0, 0),       RGB(128, 128, 128), RGB(128, 0, 0),     RGB(128, 128, 0),
        RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 0, 128),
        RGB(128, 128, 64),  RGB(0, 64, 64),     RGB(0, 128, 255),   RGB(0, 64, 128),
        RGB(128, 0, 255),   RGB(128, 64, 0),    RGB(255, 255, 255), RGB(192, 192, 192),
        RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),
        RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(255, 255, 128), RGB(0, 255, 128),
        RGB(128, 255, 255), RGB(128, 128, 255), RGB(255, 0, 128),   RGB(255, 128, 64)};
    return colors;
}

TPalette::TPalette() : FColors(DefaultColors()) {}

void TPalette::SetColors(std::vector<TColor> colors) {
    if (colors.empty())
        colors = DefaultColors();
    if (colors.size() > MaxColors)
        colors.resize(MaxColors);
    FColors = std::move(colors);
}

void TPalette::SetColor(std::size_t index, TColor color) {
    if (index < FColors.size())
        FColors[index] = color;
}

// recent must not be this palette's own list, which the clear would empty before it is read. A
// repeated colour takes no place, so the limit counts only distinct ones.
void TPalette::SetRecent(const std::vector<TColor>& recent) {
    FRecent.clear();
    for (const TColor color : recent) {
        if (FRecent.size() == MaxRecent)
            break;
        if (std::find(FRecent.begin(), FRecent.end(), color) == FRecent.end())
            FRecent.push_back(color);
    }
}

bool TPalette::Use(TColor color) {
    if (!FRecent.empty() && FRecent.front() == color)
        return false;
    // Erasing before inserting keeps the colours distinct and lets the list grow by one at most,
    // so a single pop_back restores the limit.
    FRecent.erase(std::remove(FRecent.begin(), FRecent.end(), color), FRecent.end());
    FRecent.insert(FRecent.begin(), color);
    if (FRecent.size() > MaxRecent)
        FRecent.pop_back();
    return true;
}

TColor TPalette::Step(TColor color, bool forward) const {
    const auto found = std::find(FColors.begin(), FColors.end(), color);
    const std::size_t count = FColors.size();
    if (found == FColors.end())
        return forward ? FColors.front() : FColors.back();
    const auto at = std::size_t(found - FColors.begin());
    // Adding count - 1 steps back without an unsigned index going below zero: with 28 swatches,
    // index 0 gives 27 % 28 = 27, and forward from 27 gives 28 % 28 = 0.
    return FColors[forward ? (at + 1) % count : (at + count - 1) % count];
}
