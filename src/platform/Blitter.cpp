#include "platform/Blitter.h"

#include "platform/Bitmap.h"
#include "platform/PixelWord.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Pixels of a copy's source, read-only; a copy onto its own bitmap reads a snapshot.
struct TSource {
    const std::uint8_t* Base;
    std::size_t Stride;
    int Bpp;
    int Width;
    int Height;
    const std::uint8_t* Row(std::int64_t y) const { return Base + std::size_t(y) * Stride; }
};

#if defined(__x86_64__)
// The fourth byte of every pf32bit pixel.
constexpr std::uint32_t Opaque = 0xFF000000;

// Eight 24-bit pixels from source as eight words with a zero fourth byte; reads bytes
// 0 .. 27 of source.
__attribute__((target("avx2"))) inline __m256i LoadWords24(const std::uint8_t* source) {
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                           1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 12));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1),
                               widen);
}

// The 24-bit to 32-bit row of a layer composite, eight pixels a step: one byte shuffle
// widens 24 source bytes to eight words, one compare finds the key pixels, one blend keeps
// the old target word (Skip) or takes the fill (Replace) there. Returns the pixels done; the
// caller finishes the row, so that no load reads past the source row's last pixel.
template <TKeyMode Mode>
__attribute__((target("avx2"))) std::size_t WidenRowAvx2(const std::uint8_t* source,
                                                         std::uint8_t* target, std::size_t count,
                                                         std::uint32_t key, std::uint32_t fill) {
    const __m256i opaque = _mm256_set1_epi32(int(Opaque));
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i fills = _mm256_set1_epi32(int(fill | Opaque));
    std::size_t i = 0;
    // A step reads bytes 3i .. 3i + 27 of the source.
    for (; i + 10 <= count; i += 8) {
        const __m256i words = LoadWords24(source + 3 * i);
        __m256i out = _mm256_or_si256(words, opaque);
        __m256i* const place = reinterpret_cast<__m256i*>(target + 4 * i);
        if constexpr (Mode == TKeyMode::Skip)
            out =
                _mm256_blendv_epi8(out, _mm256_loadu_si256(place), _mm256_cmpeq_epi32(words, keys));
        else if constexpr (Mode == TKeyMode::Replace)
            out = _mm256_blendv_epi8(out, fills, _mm256_cmpeq_epi32(words, keys));
        _mm256_storeu_si256(place, out);
    }
    return i;
}

// Eight 24-bit pixels from source as eight words with a zero fourth byte, from one 32-byte
// load: reads bytes 0 .. 31 of source.
__attribute__((target("avx2"))) inline __m256i LoadWords24Wide(const std::uint8_t* source) {
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                           1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // Bytes 12 .. 27 move to the upper lane, where the shuffle reads them.
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    return _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, halves), widen);
}

// How far ahead of its loads OverRowsAvx2 asks for a row's bytes.
constexpr std::size_t LookAhead = 3072;

// The vector part of OverRows24, Layers rows a pass: the target's eight words are loaded
// once, each row's pixels that are not the key replace them in order, and they are stored
// once, so a deep stack costs one read of each row and one write of the target. Returns the
// pixels done, as WidenRowAvx2 does.
template <std::size_t Layers>
__attribute__((target("avx2"))) std::size_t
OverRowsAvx2(std::uint8_t* target, const std::uint8_t* const* rows, std::size_t count,
             std::uint32_t key, std::size_t gap) {
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i opaque = _mm256_set1_epi32(int(Opaque));
    // The hardware prefetcher alone leaves the loads waiting for memory, so every other step
    // asks for 48 bytes LookAhead on. The rows below are read next, so the look-ahead runs
    // through them as through one stream: at ahead bytes from each row's start, at within
    // bytes into the row it has reached.
    const std::size_t bytes = 3 * std::max<std::size_t>(count, 1);
    std::size_t within = LookAhead % bytes;
    std::size_t ahead = LookAhead + (LookAhead - within) / bytes * gap;
    std::size_t i = 0;
    // A step reads bytes 3i .. 3i + 31 of every row.
    for (; i + 11 <= count; i += 8) {
        const bool fetch = i % 16 == 0;
        __m256i* const place = reinterpret_cast<__m256i*>(target + 4 * i);
        __m256i out = _mm256_loadu_si256(place);
        for (std::size_t k = 0; k < Layers; ++k) {
            // An address, not a pointer into the rows: below a picture's last rows it lies
            // past the pixels, which a prefetch may ask for and never reads.
            if (fetch)
                _mm_prefetch(reinterpret_cast<const char*>(
                                 reinterpret_cast<std::uintptr_t>(rows[k]) + ahead),
                             _MM_HINT_T0);
            const __m256i words = LoadWords24Wide(rows[k] + 3 * i);
            out = _mm256_blendv_epi8(words, out, _mm256_cmpeq_epi32(words, keys));
        }
        // The fourth byte, left zero by the rows, once for all of them.
        _mm256_storeu_si256(place, _mm256_or_si256(out, opaque));
        if (fetch) {
            ahead += 48;
            for (within += 48; within >= bytes; within -= bytes)
                ahead += gap;
        }
    }
    return i;
}

// The vector part of FindPixel24: the index of the first match among the pixels it looks
// at, or where it stopped; the caller looks at the rest.
template <bool Same>
__attribute__((target("avx2"))) std::size_t FindPixelAvx2(const std::uint8_t* row,
                                                          std::size_t count, std::uint32_t key) {
    const __m256i keys = _mm256_set1_epi32(int(key));
    std::size_t i = 0;
    for (; i + 10 <= count; i += 8) {
        const __m256i equal = _mm256_cmpeq_epi32(LoadWords24(row + 3 * i), keys);
        const unsigned mask = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(equal)));
        const unsigned hits = Same ? mask : ~mask & 0xFFu;
        if (hits != 0)
            return i + std::size_t(__builtin_ctz(hits));
    }
    return i;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// One row of a 1:1 copy; source pixels equal to key are skipped or replaced by fill.
template <int SourceBpp, int TargetBpp, TKeyMode Mode>
void CopyRow(const std::uint8_t* source, std::uint8_t* target, std::size_t count, std::uint32_t key,
             std::uint32_t fill) {
    if constexpr (Mode == TKeyMode::Copy && SourceBpp == TargetBpp) {
        std::memmove(target, source, count * TargetBpp);
        return;
    }
    std::size_t i = 0;
#if defined(__x86_64__)
    if constexpr (SourceBpp == 3 && TargetBpp == 4)
        if (HasAvx2())
            i = WidenRowAvx2<Mode>(source, target, count, key, fill);
#endif
    for (; i < count; ++i) {
        const std::uint8_t* s = source + i * SourceBpp;
        std::uint8_t* t = target + i * TargetBpp;
        const std::uint32_t value = LoadPixel(s);
        if (Mode == TKeyMode::Skip && value == key)
            continue;
        StorePixel(t, TargetBpp, Mode == TKeyMode::Replace && value == key ? fill : value);
    }
}

using TCopyRowFn = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t, std::uint32_t,
                            std::uint32_t);

template <TKeyMode Mode> TCopyRowFn RowCopier(int sourceBpp, int targetBpp) {
    if (sourceBpp == 3)
        return targetBpp == 3 ? CopyRow<3, 3, Mode> : CopyRow<3, 4, Mode>;
    return targetBpp == 3 ? CopyRow<4, 3, Mode> : CopyRow<4, 4, Mode>;
}

TCopyRowFn RowCopier(TKeyMode mode, int sourceBpp, int targetBpp) {
    switch (mode) {
    case TKeyMode::Skip:
        return RowCopier<TKeyMode::Skip>(sourceBpp, targetBpp);
    case TKeyMode::Replace:
        return RowCopier<TKeyMode::Replace>(sourceBpp, targetBpp);
    default:
        return RowCopier<TKeyMode::Copy>(sourceBpp, targetBpp);
    }
}

// Nearest source index for target index i when n target pixels cover m source pixels:
// the source pixel under the target pixel's centre.
std::int64_t Nearest(std::int64_t i, std::int64_t n, std::int64_t m) {
    return std::int64_t((__int128(2 * i + 1) * m) / (2 * n));
}

} // namespace

TRect Blit(TBitmap& target, const TBox& dest, const TBitmap& bitmap, const TRect& from,
           TKeyMode mode, std::uint32_t key, std::uint32_t fill) {
    const TRect clipped = ClipTo(target, dest);
    if (clipped.IsEmpty() || from.IsEmpty())
        return {};
    std::vector<std::uint8_t> snapshot;
    TSource source{bitmap.ScanLine(0), bitmap.Stride(), bitmap.BytesPerPixel(), bitmap.Width(),
                   bitmap.Height()};
    if (&bitmap == &target) {
        snapshot.assign(source.Base, source.Base + source.Stride * std::size_t(source.Height));
        source.Base = snapshot.data();
    }
    const int bpp = target.BytesPerPixel();
    const std::int64_t dw = dest.Right - dest.Left;
    const std::int64_t dh = dest.Bottom - dest.Top;
    if (dw == from.Width() && dh == from.Height()) {
        const std::int64_t ox = from.Left - dest.Left;
        const std::int64_t oy = from.Top - dest.Top;
        const TBox inSource{std::max<std::int64_t>(from.Left, 0) - ox,
                            std::max<std::int64_t>(from.Top, 0) - oy,
                            std::min<std::int64_t>(from.Right, source.Width) - ox,
                            std::min<std::int64_t>(from.Bottom, source.Height) - oy};
        const TBox area{std::max<std::int64_t>(clipped.Left, inSource.Left),
                        std::max<std::int64_t>(clipped.Top, inSource.Top),
                        std::min<std::int64_t>(clipped.Right, inSource.Right),
                        std::min<std::int64_t>(clipped.Bottom, inSource.Bottom)};
        if (area.IsEmpty())
            return clipped;
        const TCopyRowFn copyRow = RowCopier(mode, source.Bpp, bpp);
        const std::size_t count = std::size_t(area.Right - area.Left);
        for (std::int64_t y = area.Top; y < area.Bottom; ++y)
            copyRow(source.Row(y + oy) + std::size_t(area.Left + ox) * source.Bpp,
                    target.ScanLine(int(y)) + std::size_t(area.Left) * bpp, count, key, fill);
        return clipped;
    }
    // Stretch: map each target column and row to its source column and row once.
    std::vector<std::int64_t> columns(std::size_t(clipped.Width()));
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] =
            from.Left + Nearest(clipped.Left + std::int64_t(i) - dest.Left, dw, from.Width());
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
        const std::int64_t sy = from.Top + Nearest(y - dest.Top, dh, from.Height());
        if (sy < 0 || sy >= source.Height)
            continue;
        const std::uint8_t* sourceRow = source.Row(sy);
        std::uint8_t* targetRow = target.ScanLine(y);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::int64_t sx = columns[i];
            if (sx < 0 || sx >= source.Width)
                continue;
            std::uint32_t value = LoadPixel(sourceRow + std::size_t(sx) * source.Bpp);
            if (value == key && mode == TKeyMode::Skip)
                continue;
            if (value == key && mode == TKeyMode::Replace)
                value = fill;
            StorePixel(targetRow + std::size_t(clipped.Left + i) * bpp, bpp, value);
        }
    }
    return clipped;
}

void CopyReplacingColor(const TBitmap& picture, TBitmap& target, TColor key, TColor replacement) {
    target.SetPixelFormat(pf32bit);
    target.SetSize(picture.Width(), picture.Height());
    const TRect all = picture.BoundsRect();
    target.Changed(Blit(target, TBox{0, 0, all.Right, all.Bottom}, picture, all, TKeyMode::Replace,
                        KeyWord(key), PixelWord(replacement)));
}

std::size_t FindPixel24(const std::uint8_t* row, std::size_t count, std::uint32_t key, bool same) {
    std::size_t i = 0;
#if defined(__x86_64__)
    if (HasAvx2())
        i = same ? FindPixelAvx2<true>(row, count, key) : FindPixelAvx2<false>(row, count, key);
#endif
    for (; i < count; ++i)
        if ((LoadPixel(row + 3 * i) == key) == same)
            return i;
    return count;
}

void OverRows24(std::uint8_t* target, const std::uint8_t* const* rows, std::size_t layers,
                std::size_t count, std::uint32_t key, std::size_t gap) {
    // Four rows a pass keep the target's loads and stores few and the open streams within
    // what the prefetchers follow.
    constexpr std::size_t Pass = 4;
    for (std::size_t first = 0; first < layers; first += Pass) {
        const std::size_t n = std::min(Pass, layers - first);
        const std::uint8_t* const* pass = rows + first;
        std::size_t i = 0;
#if defined(__x86_64__)
        if (HasAvx2())
            i = n == 4   ? OverRowsAvx2<4>(target, pass, count, key, gap)
                : n == 3 ? OverRowsAvx2<3>(target, pass, count, key, gap)
                : n == 2 ? OverRowsAvx2<2>(target, pass, count, key, gap)
                         : OverRowsAvx2<1>(target, pass, count, key, gap);
#endif
        for (; i < count; ++i)
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint32_t value = LoadPixel(pass[k] + 3 * i);
                if (value != key)
                    StorePixel(target + 4 * i, 4, value);
            }
    }
}
