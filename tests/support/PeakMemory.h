#pragma once
// The most resident memory the process took while one of these lived, as the system counts
// it: what an operation really touched, whatever allocator it went through.

#include <cstdint>

class TPeakMemory {
public:
    // Resets the system's high-water mark, so only what follows counts.
    TPeakMemory();
    // Bytes by which the high-water mark rose above the resident memory at construction.
    std::uint64_t Growth() const;

private:
    std::uint64_t FStart = 0;
};
