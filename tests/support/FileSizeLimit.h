#pragma once
// A full disk for as long as one of these lives: no file this process writes may grow beyond
// the limit, and a write past it fails with EFBIG instead of raising SIGXFSZ. Root is held
// to the limit as well, so the tests that use it run the same in CI.

#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // Whether the limit is in force: the system took it.
    bool Held() const { return FHeld; }

private:
    rlimit FSaved{};
    bool FHeld = false;
    void (*FSignal)(int);
};
