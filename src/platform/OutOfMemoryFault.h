#pragma once
// Test seam for running out of memory part way through an operation: while one of these
// lives, the count-th new pixel buffer a bitmap asks for, and every one after it, fails as
// if the memory could not be had (EOutOfMemory). That reaches the failure paths between two
// allocations, such as the second of several layers failing to grow, which no real memory
// limit can aim at. The latest one made is in force and the previous one returns when it
// ends. Not thread-safe: meant for tests only.

class TOutOfMemoryFault {
public:
    // count 1 fails the very next buffer.
    explicit TOutOfMemoryFault(int count);
    ~TOutOfMemoryFault();
    TOutOfMemoryFault(const TOutOfMemoryFault&) = delete;
    TOutOfMemoryFault& operator=(const TOutOfMemoryFault&) = delete;

    // Counts one new pixel buffer against the fault in force; true when it is to fail.
    static bool Fails();

private:
    int FLeft;
    TOutOfMemoryFault* FOuter;
};
