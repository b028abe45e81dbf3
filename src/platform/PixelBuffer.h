#pragma once
// The byte buffer a bitmap keeps its pixels in.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

// An allocator whose resize leaves new bytes as the memory had them: a reader that writes
// every byte of a picture would otherwise pay for clearing it first. Code that needs the
// new bytes set says so (resize(n, value)).
//
// Large pictures are read row after row through many layers at once; their memory is asked
// for in huge pages where the system has them, so that walking the rows does not run out of
// the processor's page translations.
template <class T> struct TUninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TUninitializedAllocator<U>; };
    TUninitializedAllocator() = default;
    template <class U> TUninitializedAllocator(const TUninitializedAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < HugePage)
            return std::allocator<T>::allocate(count);
        void* memory = std::aligned_alloc(HugePage, (bytes + HugePage - 1) / HugePage * HugePage);
        if (memory == nullptr)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(memory, bytes, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) noexcept {
        if (count * sizeof(T) < HugePage)
            std::allocator<T>::deallocate(memory, count);
        else
            std::free(memory);
    }
    static constexpr std::size_t HugePage = std::size_t(2) << 20;

    template <class U> void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using TPixelBuffer = std::vector<std::uint8_t, TUninitializedAllocator<std::uint8_t>>;
