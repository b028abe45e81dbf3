#include "platform/Blitter.h"

#include "platform/Bitmap.h"
#include "platform/BitmapRows.h"
#include "platform/BlitRows.h"
#include "platform/PixelWord.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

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

// Premultiplied pixels onto pf32bit ones, eight at a time: a pixel of alpha 0 reads as the
// key colour, an opaque one as its colour, exactly as the scalar copy below has it. It stops
// at the first eight holding another alpha, or the key colour's value opaque, and leaves
// the rest to the scalar copy. Returns how many pixels it did, a multiple of eight.
template <TKeyMode Mode>
__attribute__((target("avx2"))) std::size_t
UnpremultiplyRowAvx2(const std::uint8_t* source, std::uint8_t* target, std::size_t count,
                     std::uint32_t key, std::uint32_t fill) {
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keyWord = _mm256_set1_epi32(int(KeyPixelWord));
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i fills = _mm256_set1_epi32(int(fill | 0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * 4));
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(words, alpha), zero);
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(words, alpha), alpha);
        const __m256i keyOpaque = _mm256_cmpeq_epi32(words, _mm256_or_si256(keyWord, alpha));
        if (_mm256_movemask_epi8(_mm256_andnot_si256(keyOpaque, _mm256_or_si256(clear, opaque))) !=
            -1)
            break;
        const __m256i value = _mm256_blendv_epi8(_mm256_and_si256(words, colour), keyWord, clear);
        __m256i out = _mm256_or_si256(value, alpha);
        if constexpr (Mode != TKeyMode::Copy) {
            const __m256i hit = _mm256_cmpeq_epi32(value, keys);
            const __m256i other =
                Mode == TKeyMode::Skip
                    ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i * 4))
                    : fills;
            out = _mm256_blendv_epi8(out, other, hit);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i * 4), out);
    }
    return i;
}
#endif

// One row of a 1:1 copy; source pixels equal to key are skipped or replaced by fill.
template <TStoredFormat From, TStoredFormat To, TKeyMode Mode>
void CopyRow(const std::uint8_t* source, std::uint8_t* target, std::size_t count, std::uint32_t key,
             std::uint32_t fill) {
    using TSourceCodec = TPixelCodec<From>;
    using TTargetCodec = TPixelCodec<To>;
    if constexpr (Mode == TKeyMode::Copy && From == To) {
        std::memmove(target, source, count * TTargetCodec::Bpp);
        return;
    }
    std::size_t i = 0;
#if defined(__x86_64__)
    if constexpr (From == TStoredFormat::Bgr24 && To == TStoredFormat::Bgrx32)
        if (HasAvx2())
            i = WidenRowAvx2<Mode>(source, target, count, key, fill);
    if constexpr (From == TStoredFormat::Premultiplied32 && To == TStoredFormat::Bgrx32)
        if (HasAvx2())
            i = UnpremultiplyRowAvx2<Mode>(source, target, count, key, fill);
#endif
    for (; i < count; ++i) {
        const std::uint8_t* s = source + i * TSourceCodec::Bpp;
        std::uint8_t* t = target + i * TTargetCodec::Bpp;
        const std::uint32_t value = TSourceCodec::Load(s);
        if (Mode == TKeyMode::Skip && value == key)
            continue;
        TTargetCodec::Store(t, Mode == TKeyMode::Replace && value == key ? fill : value);
    }
}

template <TKeyMode Mode, TStoredFormat From> TCopyRowFn RowCopierFrom(TStoredFormat to) {
    switch (to) {
    case TStoredFormat::Bgr24:
        return CopyRow<From, TStoredFormat::Bgr24, Mode>;
    case TStoredFormat::Bgrx32:
        return CopyRow<From, TStoredFormat::Bgrx32, Mode>;
    default:
        return CopyRow<From, TStoredFormat::Premultiplied32, Mode>;
    }
}

template <TKeyMode Mode> TCopyRowFn RowCopier(TStoredFormat from, TStoredFormat to) {
    switch (from) {
    case TStoredFormat::Bgr24:
        return RowCopierFrom<Mode, TStoredFormat::Bgr24>(to);
    case TStoredFormat::Bgrx32:
        return RowCopierFrom<Mode, TStoredFormat::Bgrx32>(to);
    default:
        return RowCopierFrom<Mode, TStoredFormat::Premultiplied32>(to);
    }
}

} // namespace

TCopyRowFn RowCopier(TKeyMode mode, TStoredFormat from, TStoredFormat to) {
    switch (mode) {
    case TKeyMode::Skip:
        return RowCopier<TKeyMode::Skip>(from, to);
    case TKeyMode::Replace:
        return RowCopier<TKeyMode::Replace>(from, to);
    default:
        return RowCopier<TKeyMode::Copy>(from, to);
    }
}

TRect Blit(TBitmap& target, const TBox& dest, const TBitmap& bitmap, const TRect& from,
           TKeyMode mode, std::uint32_t key, std::uint32_t fill) {
    TBitmapRows rows(target);
    if (&bitmap != &target || ClipTo(target, dest).IsEmpty() || from.IsEmpty())
        return BlitRows(rows, dest, TConstBitmapRows(bitmap), from, mode, key, fill);
    // A copy onto its own bitmap reads a snapshot of the pixels.
    const std::uint8_t* base = bitmap.ScanLine(0);
    const std::vector<std::uint8_t> snapshot(base,
                                             base + bitmap.Stride() * std::size_t(bitmap.Height()));
    return BlitRows(rows, dest,
                    TConstBitmapRows(snapshot.data(), bitmap.Stride(), bitmap.PixelFormat(),
                                     bitmap.Width(), bitmap.Height()),
                    from, mode, key, fill);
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
