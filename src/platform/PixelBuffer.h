#pragma once
// The byte buffer a bitmap keeps its pixels in.

#include <cstdint>
#include <memory>
#include <vector>

// An allocator whose resize leaves new bytes as the memory had them: a reader that writes
// every byte of a picture would otherwise pay for clearing it first. Code that needs the
// new bytes set says so (resize(n, value)).
template <class T> struct TUninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TUninitializedAllocator<U>; };
    TUninitializedAllocator() = default;
    template <class U> TUninitializedAllocator(const TUninitializedAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using TPixelBuffer = std::vector<std::uint8_t, TUninitializedAllocator<std::uint8_t>>;
