#pragma once
// Limits every reader of a picture holds a file to before it builds anything.

#include "platform/RowStride.h"

#include <cstddef>
#include <cstdint>

// The most layers a picture may have: far more than any real work uses, and few enough that
// the layer list and the history stay quick. A file naming more is refused as a whole.
constexpr int MaxLayerCount = 4096;

// The bytes a layer of width x height holds: 24-bit rows padded to whole words. Every check
// of layers against the memory budget counts them so.
constexpr std::uint64_t LayerBytes(std::uint64_t width, std::uint64_t height) {
    return RowStride(std::size_t(width), 24) * height;
}
