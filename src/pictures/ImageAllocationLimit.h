#pragma once
// Qt's limit on the memory one decoded picture may take is process-wide. A reader that has
// held the picture it reads to the memory budget sets the limit for its own read with one of
// these, which puts back the limit in force before it, however the read ends (failures and
// exceptions included), so that no other read finds a limit left behind.

#include <cstdint>

class TImageAllocationLimit {
public:
    // The limit becomes bytes, rounded up to Qt's megabytes (at least one).
    explicit TImageAllocationLimit(std::uint64_t bytes);
    ~TImageAllocationLimit();
    TImageAllocationLimit(const TImageAllocationLimit&) = delete;
    TImageAllocationLimit& operator=(const TImageAllocationLimit&) = delete;

private:
    const int FPrevious;
};
