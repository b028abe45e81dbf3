/*
 * Builds one table of near values per channel for Near to look up.
 */
#include "platform/ColorTolerance.h"

#include <algorithm>
#include <cstdlib>

TColorTolerance::TColorTolerance(std::uint32_t seed, int tolerance, std::uint32_t key)
    : FSeed(seed & 0xFFFFFF), FKey(key & 0xFFFFFF) {
    tolerance = std::clamp(tolerance, 0, 255);
    FExact = tolerance == 0 || FSeed == FKey;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const int seedValue = int((FSeed >> (8 * channel)) & 0xFF);
        // Seed value 250 with tolerance 10 marks 240 to 255.
        for (int v = 0; v < 256; ++v)
            FNear[channel][std::size_t(v)] = std::abs(v - seedValue) <= tolerance;
    }
    // Near reads FNear, so the tables come first.
    FKeyNear = Near(std::uint8_t(FKey), std::uint8_t(FKey >> 8), std::uint8_t(FKey >> 16));
}
