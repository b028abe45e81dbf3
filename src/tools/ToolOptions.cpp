/*
 * Every width query goes through Slot, which maps a tool number to an index shared by the limits
 * and the stored widths.
 */
#include "tools/ToolOptions.h"

#include <algorithm>

namespace {

// Indexed by Slot, so the order must match FWidths: the brush, slot 1, may reach 128.
constexpr std::array<int, 5> MaxWidths{64, 128, 256, 64, 64};

} // namespace

int TToolOptions::Slot(std::uint8_t tool) {
    switch (tool) {
    case tkPen:
        return 0;
    case tkBrush:
        return 1;
    case tkEraser:
        return 2;
    case tkLine:
        return 3;
    case tkRectangle:
    case tkEllipse:
        return 4;
    default:
        return -1;
    }
}

bool TToolOptions::HasWidth(std::uint8_t tool) {
    return Slot(tool) >= 0;
}

int TToolOptions::MaxWidth(std::uint8_t tool) {
    const int slot = Slot(tool);
    return slot < 0 ? 0 : MaxWidths[std::size_t(slot)];
}

int TToolOptions::Width(std::uint8_t tool) const {
    const int slot = Slot(tool);
    return slot < 0 ? 0 : FWidths[std::size_t(slot)];
}

void TToolOptions::SetWidth(std::uint8_t tool, int width) {
    const int slot = Slot(tool);
    if (slot >= 0)
        FWidths[std::size_t(slot)] = std::clamp(width, 1, MaxWidths[std::size_t(slot)]);
}

int TToolOptions::SteppedWidth(std::uint8_t tool, bool up) const {
    const int width = Width(tool);
    // Stored widths are never below 1, so 0 can only mean a tool without a slot.
    if (width == 0)
        return 0;
    const int max = MaxWidth(tool);
    if (up) {
        // Strictly above: 5 gives 8, while 40 has no preset above and stays.
        const auto next = std::upper_bound(Presets.begin(), Presets.end(), width);
        return next != Presets.end() && *next <= max ? *next : width;
    }
    // The first preset not below width, so its predecessor is strictly smaller: 5 gives 3, 40
    // gives 34, and 1 stays.
    const auto below = std::lower_bound(Presets.begin(), Presets.end(), width);
    return below != Presets.begin() ? *(below - 1) : width;
}
