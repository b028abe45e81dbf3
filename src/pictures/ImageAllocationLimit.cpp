/*
 * Holds Qt's image allocation limit at a given size for an object's lifetime.
 */
#include "pictures/ImageAllocationLimit.h"

#include <QImageReader>
#include <algorithm>
#include <limits>

TImageAllocationLimit::TImageAllocationLimit(std::uint64_t bytes)
    : FPrevious(QImageReader::allocationLimit()) {
    // Rounding up turns 1 MiB plus one byte into 2, so a picture of exactly bytes still fits.
    constexpr std::uint64_t MiB = 1 << 20;
    // Qt takes 0 for no limit, hence at least 1.
    const std::uint64_t megabytes = bytes / MiB + (bytes % MiB != 0);
    QImageReader::setAllocationLimit(int(
        std::clamp<std::uint64_t>(megabytes, 1, std::uint64_t(std::numeric_limits<int>::max()))));
}

TImageAllocationLimit::~TImageAllocationLimit() {
    QImageReader::setAllocationLimit(FPrevious);
}
