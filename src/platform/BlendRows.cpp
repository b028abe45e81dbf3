#include "platform/BlendRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The modes other than Normal and Plus are worked out in single-precision floats, written
// once over a lane type: a plain float for the plain path, eight floats for the vector path.
// Both run the same operations in the same order, each rounded by IEEE rules (the file is
// built without contraction into fused multiply-adds), so they give the same bytes. Channel
// values are 0 .. 255; products of two of them, the unit of the mix terms, are exact.

namespace {

std::atomic<bool> VectorsOn{true};

constexpr float Inverse255 = 1.0f / 255.0f;
// A divisor that stands in for a zero one, in lanes whose quotient is not taken.
constexpr float Tiny = 1e-20f;

inline float Min(float a, float b) {
    return a < b ? a : b;
}
inline float Max(float a, float b) {
    return a > b ? a : b;
}
inline float Select(bool mask, float yes, float no) {
    return mask ? yes : no;
}
inline float Sqrt(float a) {
    return std::sqrt(a);
}
// a rounded half up to a whole number; a is never negative where it is used.
inline float Whole(float a) {
    return float(int(a + 0.5f));
}

template <typename V> struct TRgb { V R, G, B; };

template <typename V> [[gnu::always_inline]] inline V Lum(const TRgb<V>& c) {
    return V(0.3f) * c.R + V(0.59f) * c.G + V(0.11f) * c.B;
}

template <typename V> [[gnu::always_inline]] inline V MaxOf(const TRgb<V>& c) {
    return Max(Max(c.R, c.G), c.B);
}

template <typename V> [[gnu::always_inline]] inline V MinOf(const TRgb<V>& c) {
    return Min(Min(c.R, c.G), c.B);
}

template <typename V> [[gnu::always_inline]] inline TRgb<V> Scaled(const TRgb<V>& c, const V& k) {
    return {c.R * k, c.G * k, c.B * k};
}

// c with the saturation s: its smallest channel 0, its largest s, the middle one in the
// same proportion; grey stays 0.
template <typename V> [[gnu::always_inline]] inline TRgb<V> SetSat(const TRgb<V>& c, const V& s) {
    const V low = MinOf(c);
    const V range = MaxOf(c) - low;
    const V k = Select(range > V(0.0f), s / Max(range, V(Tiny)), V(0.0f));
    return {(c.R - low) * k, (c.G - low) * k, (c.B - low) * k};
}

// c moved to the luminosity l and brought back within 0 .. top along the grey of l, top
// standing for 1 in the premultiplied scale.
template <typename V>
[[gnu::always_inline]] inline TRgb<V> SetLum(const TRgb<V>& c, const V& l, const V& top) {
    const V shift = l - Lum(c);
    const TRgb<V> moved{c.R + shift, c.G + shift, c.B + shift};
    const V lum = Lum(moved);
    const V low = MinOf(moved);
    const V high = MaxOf(moved);
    const V below = Select(low < V(0.0f), lum / Max(lum - low, V(Tiny)), V(1.0f));
    const V above = Select(high > top, (top - lum) / Max(high - lum, V(Tiny)), V(1.0f));
    const V k = below * above;
    return {lum + (moved.R - lum) * k, lum + (moved.G - lum) * k, lum + (moved.B - lum) * k};
}

// as ab B(Cb, Cs) of a separable mode for one channel, in products of two channel values:
// from the premultiplied source sc, sa and backdrop dc, da, un-premultiplied only where
// the formula needs it.
template <TBlendMode Mode, typename V>
[[gnu::always_inline]] inline V SeparableMix(const V& sc, const V& sa, const V& dc, const V& da) {
    if constexpr (Mode == TBlendMode::Multiply)
        return sc * dc;
    else if constexpr (Mode == TBlendMode::Screen)
        return sc * da + dc * sa - sc * dc;
    else if constexpr (Mode == TBlendMode::Overlay || Mode == TBlendMode::HardLight) {
        // Overlay is hard light with the layers' parts exchanged.
        const V low = V(2.0f) * sc * dc;
        const V high = sa * da - V(2.0f) * (da - dc) * (sa - sc);
        if constexpr (Mode == TBlendMode::Overlay)
            return Select(V(2.0f) * dc <= da, low, high);
        else
            return Select(V(2.0f) * sc <= sa, low, high);
    } else if constexpr (Mode == TBlendMode::Darken)
        return Min(sc * da, dc * sa);
    else if constexpr (Mode == TBlendMode::Lighten)
        return Max(sc * da, dc * sa);
    else if constexpr (Mode == TBlendMode::ColorDodge) {
        // Cb = 0 gives 0, Cs = 1 gives 1, else min(1, Cb / (1 - Cs)); the channels are whole
        // numbers, so sa - sc is at least 1 where it divides.
        const V full = sa * da;
        const V quotient = Min(full, sa * sa * dc / Max(sa - sc, V(1.0f)));
        return Select(dc > V(0.0f), Select(sc < sa, quotient, full), V(0.0f));
    } else if constexpr (Mode == TBlendMode::ColorBurn) {
        // Cb = 1 gives 1, Cs = 0 gives 0, else 1 - min(1, (1 - Cb) / Cs).
        const V full = sa * da;
        const V rest = full - Min(full, sa * sa * (da - dc) / Max(sc, V(1.0f)));
        return Select(dc < da, Select(sc > V(0.0f), rest, V(0.0f)), full);
    } else if constexpr (Mode == TBlendMode::SoftLight) {
        const V cb = dc / Max(da, V(1.0f));
        const V darker = sa * dc - (sa - V(2.0f) * sc) * dc * (V(1.0f) - cb);
        // ab D(Cb): the polynomial for Cb <= 1/4, else the square root.
        const V d = Select(V(4.0f) * dc <= da, dc * ((V(16.0f) * cb - V(12.0f)) * cb + V(4.0f)),
                           Sqrt(da * dc));
        const V lighter = sa * dc + (V(2.0f) * sc - sa) * (d - dc);
        return Select(V(2.0f) * sc <= sa, darker, lighter);
    } else if constexpr (Mode == TBlendMode::Difference)
        return sc * da + dc * sa - V(2.0f) * Min(sc * da, dc * sa);
    else
        return sc * da + dc * sa - V(2.0f) * sc * dc;
}

// as ab B(Cb, Cs) of a mode that takes the colour whole: Cs and Cb scaled by as ab are
// the source's colour times ab and the backdrop's times as.
template <TBlendMode Mode, typename V>
[[gnu::always_inline]] inline TRgb<V> ColourMix(const TRgb<V>& s, const TRgb<V>& d, const V& top) {
    if constexpr (Mode == TBlendMode::Hue)
        return SetLum(SetSat(s, MaxOf(d) - MinOf(d)), Lum(d), top);
    else if constexpr (Mode == TBlendMode::Saturation)
        return SetLum(SetSat(d, MaxOf(s) - MinOf(s)), Lum(d), top);
    else if constexpr (Mode == TBlendMode::Color)
        return SetLum(s, Lum(d), top);
    else
        return SetLum(d, Lum(s), top);
}

// One channel's result from its mix term, rounded and held within the result's alpha.
template <typename V>
[[gnu::always_inline]] inline V Channel(const V& sc, const V& sa, const V& dc, const V& da,
                                        const V& mix, const V& alpha) {
    const V total = sc * (V(255.0f) - da) + dc * (V(255.0f) - sa) + mix;
    return Whole(Min(Max(total * V(Inverse255), V(0.0f)), alpha));
}

// A pixel's four channels: blue, green, red, alpha.
template <typename V> struct TQuad { V B, G, R, A; };

// The result of a mode worked out in floats, from the source s, already scaled by the
// opacity, and the backdrop d.
template <TBlendMode Mode, typename V>
[[gnu::always_inline]] inline TQuad<V> MixPixel(const TQuad<V>& s, const TQuad<V>& d) {
    const V alpha = Whole((s.A * V(255.0f) + d.A * (V(255.0f) - s.A)) * V(Inverse255));
    if constexpr (Mode == TBlendMode::Hue || Mode == TBlendMode::Saturation ||
                  Mode == TBlendMode::Color || Mode == TBlendMode::Luminosity) {
        const TRgb<V> mix = ColourMix<Mode>(Scaled(TRgb<V>{s.R, s.G, s.B}, d.A),
                                            Scaled(TRgb<V>{d.R, d.G, d.B}, s.A), s.A * d.A);
        return {Channel(s.B, s.A, d.B, d.A, mix.B, alpha),
                Channel(s.G, s.A, d.G, d.A, mix.G, alpha),
                Channel(s.R, s.A, d.R, d.A, mix.R, alpha), alpha};
    } else {
        return {Channel(s.B, s.A, d.B, d.A, SeparableMix<Mode>(s.B, s.A, d.B, d.A), alpha),
                Channel(s.G, s.A, d.G, d.A, SeparableMix<Mode>(s.G, s.A, d.G, d.A), alpha),
                Channel(s.R, s.A, d.R, d.A, SeparableMix<Mode>(s.R, s.A, d.R, d.A), alpha), alpha};
    }
}

// A byte times opacity / 255, rounded: what a mask does to the source.
inline int ScaleByte(int value, int opacity) {
    return ((value * opacity + 128) * 257) >> 16;
}

// A channel value scaled by the opacity, rounded as ScaleByte rounds.
template <typename V>
[[gnu::always_inline]] inline V ScaleChannel(const V& value, const V& opacity) {
    return Whole(value * opacity * V(Inverse255));
}

template <TBlendMode Mode>
void MixRowPlain(std::uint8_t* dst, const std::uint8_t* src, int from, int count, int opacity) {
    const float scale = float(opacity);
    const auto faded = [&](std::uint8_t byte) {
        return opacity < 255 ? ScaleChannel(float(byte), scale) : float(byte);
    };
    for (int i = from; i < count; ++i) {
        std::uint8_t* const t = dst + std::size_t(i) * 4;
        const std::uint8_t* const p = src + std::size_t(i) * 4;
        const TQuad<float> s{faded(p[0]), faded(p[1]), faded(p[2]), faded(p[3])};
        if (s.A == 0.0f)
            continue;
        const TQuad<float> out =
            MixPixel<Mode>(s, TQuad<float>{float(t[0]), float(t[1]), float(t[2]), float(t[3])});
        t[0] = std::uint8_t(int(out.B));
        t[1] = std::uint8_t(int(out.G));
        t[2] = std::uint8_t(int(out.R));
        t[3] = std::uint8_t(int(out.A));
    }
}

// Source-over of one pixel, channel by channel: cs + cb (255 - as) / 255, rounded.
void OverRowPlain(std::uint8_t* dst, const std::uint8_t* src, int from, int count, int opacity) {
    for (int i = from; i < count; ++i) {
        std::uint8_t* const t = dst + std::size_t(i) * 4;
        const std::uint8_t* const p = src + std::size_t(i) * 4;
        int s[4];
        for (int k = 0; k < 4; ++k)
            s[k] = opacity < 255 ? ScaleByte(p[k], opacity) : p[k];
        const int rest = 255 - s[3];
        for (int k = 0; k < 4; ++k)
            t[k] = std::uint8_t(std::min(255, s[k] + ScaleByte(t[k], rest)));
    }
}

void PlusRowPlain(std::uint8_t* dst, const std::uint8_t* src, int from, int count, int opacity) {
    for (int i = from; i < count; ++i)
        for (int k = 0; k < 4; ++k) {
            std::uint8_t& t = dst[std::size_t(i) * 4 + std::size_t(k)];
            const int s = src[std::size_t(i) * 4 + std::size_t(k)];
            t = std::uint8_t(std::min(255, t + (opacity < 255 ? ScaleByte(s, opacity) : s)));
        }
}

#if defined(__x86_64__)
#define TESSARO_AVX2 __attribute__((target("avx2")))

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight float lanes and their masks, with the operations the formulas above use, each one
// instruction that rounds as the plain float operation does.
struct TLanes {
    __m256 V;
    TESSARO_AVX2 TLanes(__m256 v) : V(v) {}
    TESSARO_AVX2 explicit TLanes(float a) : V(_mm256_set1_ps(a)) {}
};
struct TMask {
    __m256 V;
};

TESSARO_AVX2 inline TLanes operator+(TLanes a, TLanes b) {
    return _mm256_add_ps(a.V, b.V);
}
TESSARO_AVX2 inline TLanes operator-(TLanes a, TLanes b) {
    return _mm256_sub_ps(a.V, b.V);
}
TESSARO_AVX2 inline TLanes operator*(TLanes a, TLanes b) {
    return _mm256_mul_ps(a.V, b.V);
}
TESSARO_AVX2 inline TLanes operator/(TLanes a, TLanes b) {
    return _mm256_div_ps(a.V, b.V);
}
TESSARO_AVX2 inline TMask operator<(TLanes a, TLanes b) {
    return {_mm256_cmp_ps(a.V, b.V, _CMP_LT_OQ)};
}
TESSARO_AVX2 inline TMask operator>(TLanes a, TLanes b) {
    return {_mm256_cmp_ps(a.V, b.V, _CMP_GT_OQ)};
}
TESSARO_AVX2 inline TMask operator<=(TLanes a, TLanes b) {
    return {_mm256_cmp_ps(a.V, b.V, _CMP_LE_OQ)};
}
// Like a < b ? a : b and a > b ? a : b, as the plain versions are written.
TESSARO_AVX2 inline TLanes Min(TLanes a, TLanes b) {
    return _mm256_min_ps(a.V, b.V);
}
TESSARO_AVX2 inline TLanes Max(TLanes a, TLanes b) {
    return _mm256_max_ps(a.V, b.V);
}
TESSARO_AVX2 inline TLanes Select(TMask mask, TLanes yes, TLanes no) {
    return _mm256_blendv_ps(no.V, yes.V, mask.V);
}
TESSARO_AVX2 inline TLanes Sqrt(TLanes a) {
    return _mm256_sqrt_ps(a.V);
}
TESSARO_AVX2 inline TLanes Whole(TLanes a) {
    return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_add_ps(a.V, _mm256_set1_ps(0.5f))));
}

// The four channels of eight pixels as floats.
TESSARO_AVX2 inline TQuad<TLanes> SplitChannels(__m256i words) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    return {_mm256_cvtepi32_ps(_mm256_and_si256(words, byte)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(words, 8), byte)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(words, 16), byte)),
            _mm256_cvtepi32_ps(_mm256_srli_epi32(words, 24))};
}

// Four channels of whole-numbered floats 0 .. 255 as the words of eight pixels.
TESSARO_AVX2 inline __m256i JoinChannels(const TQuad<TLanes>& channels) {
    const __m256i blue = _mm256_cvttps_epi32(channels.B.V);
    const __m256i green = _mm256_slli_epi32(_mm256_cvttps_epi32(channels.G.V), 8);
    const __m256i red = _mm256_slli_epi32(_mm256_cvttps_epi32(channels.R.V), 16);
    const __m256i alpha = _mm256_slli_epi32(_mm256_cvttps_epi32(channels.A.V), 24);
    return _mm256_or_si256(_mm256_or_si256(blue, green), _mm256_or_si256(red, alpha));
}

// The vector part of MixRowPlain; returns the pixels done, a multiple of eight.
template <TBlendMode Mode>
TESSARO_AVX2 int MixRowAvx2(std::uint8_t* dst, const std::uint8_t* src, int count, int opacity) {
    const TLanes scale{float(opacity)};
    const TLanes zero{0.0f};
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* const place = reinterpret_cast<__m256i*>(dst + std::size_t(i) * 4);
        TQuad<TLanes> s = SplitChannels(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + std::size_t(i) * 4)));
        if (opacity < 255)
            s = {ScaleChannel(s.B, scale), ScaleChannel(s.G, scale), ScaleChannel(s.R, scale),
                 ScaleChannel(s.A, scale)};
        // Transparent source pixels keep the target's, as the plain path leaves them.
        const __m256i clear = _mm256_castps_si256(_mm256_cmp_ps(s.A.V, zero.V, _CMP_EQ_OQ));
        if (_mm256_movemask_epi8(clear) == -1)
            continue;
        const __m256i under = _mm256_loadu_si256(place);
        const __m256i mixed = JoinChannels(MixPixel<Mode>(s, SplitChannels(under)));
        _mm256_storeu_si256(place, _mm256_blendv_epi8(mixed, under, clear));
    }
    return i;
}

// How far ahead of its loads a row asks for the source's bytes, every 64 bytes: with many
// layers' rows read in turn, the hardware prefetcher alone leaves the loads waiting for
// memory. An address, not a pointer into the row: past the row's end it may point anywhere,
// which a prefetch may ask for and never reads.
constexpr std::uintptr_t LookAhead = 1024;

TESSARO_AVX2 inline void FetchAhead(const std::uint8_t* src, int i) {
    if (i % 16 == 0)
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(src) +
                                                   std::uintptr_t(i) * 4 + LookAhead),
                     _MM_HINT_T0);
}

// Each 16-bit lane of x (at most 255 x 255) divided by 255, rounded, as ScaleByte does.
TESSARO_AVX2 inline __m256i Divide255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Eight pixels' bytes scaled by opacity, rounded, as ScaleByte does.
TESSARO_AVX2 inline __m256i ScaleWords(__m256i words, __m256i opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = Divide255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(words, zero), opacity));
    const __m256i high = Divide255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(words, zero), opacity));
    return _mm256_packus_epi16(low, high);
}

// The vector part of OverRowPlain and PlusRowPlain for Layers rows at once (those whose
// plus is true added), eight pixels a step in 16-bit lanes: the target's eight pixels are
// loaded once, each row composed onto them in turn and stored once. A Normal row's step
// whose pixels are all opaque replaces them, and one whose pixels are all zero leaves them,
// as the formula does. Returns the pixels done, a multiple of eight.
template <int Layers>
TESSARO_AVX2 int OverRowsAvx2(std::uint8_t* dst, const std::uint8_t* const* rows,
                              const int* opacities, const bool* plus, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(-1);
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    // Spreads each pixel's alpha over its four 16-bit lanes.
    const __m256i spreadLow =
        _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                         -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spreadHigh =
        _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                         -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    __m256i scales[Layers];
    for (int k = 0; k < Layers; ++k)
        scales[k] = _mm256_set1_epi16(std::int16_t(opacities[k]));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* const place = reinterpret_cast<__m256i*>(dst + std::size_t(i) * 4);
        __m256i under = _mm256_loadu_si256(place);
        for (int k = 0; k < Layers; ++k) {
            FetchAhead(rows[k], i);
            __m256i words =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + std::size_t(i) * 4));
            if (opacities[k] < 255)
                words = ScaleWords(words, scales[k]);
            if (plus[k]) {
                under = _mm256_adds_epu8(words, under);
                continue;
            }
            if (_mm256_testz_si256(words, ones))
                continue;
            if (_mm256_testc_si256(words, alphaBits)) {
                under = words;
                continue;
            }
            // 255 - alpha in each alpha byte, then spread.
            const __m256i rest = _mm256_xor_si256(words, alphaBits);
            const __m256i low = Divide255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(under, zero),
                                                             _mm256_shuffle_epi8(rest, spreadLow)));
            const __m256i high = Divide255(_mm256_mullo_epi16(
                _mm256_unpackhi_epi8(under, zero), _mm256_shuffle_epi8(rest, spreadHigh)));
            under = _mm256_adds_epu8(words, _mm256_packus_epi16(low, high));
        }
        _mm256_storeu_si256(place, under);
    }
    return i;
}

// Normal and Plus rows composed onto dst in turn, up to four at once.
TESSARO_AVX2 int OverRowsAvx2(std::uint8_t* dst, const std::uint8_t* const* rows,
                              const int* opacities, const bool* plus, int layers, int count) {
    int done = 0;
    for (int k = 0; k < layers;) {
        const int group = std::min(layers - k, 4);
        switch (group) {
        case 4:
            done = OverRowsAvx2<4>(dst, rows + k, opacities + k, plus + k, count);
            break;
        case 3:
            done = OverRowsAvx2<3>(dst, rows + k, opacities + k, plus + k, count);
            break;
        case 2:
            done = OverRowsAvx2<2>(dst, rows + k, opacities + k, plus + k, count);
            break;
        default:
            done = OverRowsAvx2<1>(dst, rows + k, opacities + k, plus + k, count);
        }
        k += group;
    }
    return done;
}

#undef TESSARO_AVX2
#endif

// Whether this call may take the vector paths.
bool Vectors() {
#if defined(__x86_64__)
    return VectorsOn.load(std::memory_order_relaxed) && HasAvx2();
#else
    return false;
#endif
}

template <TBlendMode Mode>
void MixRow(std::uint8_t* dst, const std::uint8_t* src, int count, int opacity) {
    int done = 0;
#if defined(__x86_64__)
    if (Vectors())
        done = MixRowAvx2<Mode>(dst, src, count, opacity);
#endif
    MixRowPlain<Mode>(dst, src, done, count, opacity);
}

// Normal and Plus rows (those whose plus is true) composed onto dst in turn, their
// opacities clamped and not 0.
void OverRows(std::uint8_t* dst, const std::uint8_t* const* rows, const int* opacities,
              const bool* plus, int layers, int count) {
    int done = 0;
#if defined(__x86_64__)
    if (Vectors())
        done = OverRowsAvx2(dst, rows, opacities, plus, layers, count);
#endif
    for (int k = 0; k < layers; ++k)
        (plus[k] ? PlusRowPlain : OverRowPlain)(dst, rows[k], done, count, opacities[k]);
}

// BlendRow with its opacity clamped and not 0.
void ComposeRow(TBlendMode mode, std::uint8_t* dst, const std::uint8_t* src, int count,
                int opacity) {
    switch (mode) {
    case TBlendMode::Normal:
    case TBlendMode::Plus: {
        const std::uint8_t* const rows[1] = {src};
        const bool plus = mode == TBlendMode::Plus;
        return OverRows(dst, rows, &opacity, &plus, 1, count);
    }
    case TBlendMode::Multiply:
        return MixRow<TBlendMode::Multiply>(dst, src, count, opacity);
    case TBlendMode::Screen:
        return MixRow<TBlendMode::Screen>(dst, src, count, opacity);
    case TBlendMode::Overlay:
        return MixRow<TBlendMode::Overlay>(dst, src, count, opacity);
    case TBlendMode::Darken:
        return MixRow<TBlendMode::Darken>(dst, src, count, opacity);
    case TBlendMode::Lighten:
        return MixRow<TBlendMode::Lighten>(dst, src, count, opacity);
    case TBlendMode::ColorDodge:
        return MixRow<TBlendMode::ColorDodge>(dst, src, count, opacity);
    case TBlendMode::ColorBurn:
        return MixRow<TBlendMode::ColorBurn>(dst, src, count, opacity);
    case TBlendMode::HardLight:
        return MixRow<TBlendMode::HardLight>(dst, src, count, opacity);
    case TBlendMode::SoftLight:
        return MixRow<TBlendMode::SoftLight>(dst, src, count, opacity);
    case TBlendMode::Difference:
        return MixRow<TBlendMode::Difference>(dst, src, count, opacity);
    case TBlendMode::Exclusion:
        return MixRow<TBlendMode::Exclusion>(dst, src, count, opacity);
    case TBlendMode::Hue:
        return MixRow<TBlendMode::Hue>(dst, src, count, opacity);
    case TBlendMode::Saturation:
        return MixRow<TBlendMode::Saturation>(dst, src, count, opacity);
    case TBlendMode::Color:
        return MixRow<TBlendMode::Color>(dst, src, count, opacity);
    case TBlendMode::Luminosity:
        return MixRow<TBlendMode::Luminosity>(dst, src, count, opacity);
    }
}

} // namespace

bool SetBlendRowVectors(bool on) {
    return VectorsOn.exchange(on);
}

void BlendRow(TBlendMode mode, std::uint8_t* dst, const std::uint8_t* src, int count, int opacity) {
    opacity = std::clamp(opacity, 0, 255);
    if (count > 0 && opacity > 0)
        ComposeRow(mode, dst, src, count, opacity);
}

void BlendRows(std::uint8_t* dst, const TBlendSource* sources, int layers, int count) {
    if (count <= 0)
        return;
    // The run of Normal and Plus rows not composed yet.
    constexpr int Run = 16;
    const std::uint8_t* rows[Run];
    int opacities[Run];
    bool plus[Run];
    int held = 0;
    const auto flush = [&] {
        if (held > 0)
            OverRows(dst, rows, opacities, plus, held, count);
        held = 0;
    };
    for (int k = 0; k < layers; ++k) {
        const TBlendMode mode = sources[k].Mode;
        const int opacity = std::clamp(sources[k].Opacity, 0, 255);
        if (opacity == 0)
            continue;
        if (mode != TBlendMode::Normal && mode != TBlendMode::Plus) {
            flush();
            ComposeRow(mode, dst, sources[k].Pixels, count, opacity);
            continue;
        }
        if (held == Run)
            flush();
        rows[held] = sources[k].Pixels;
        opacities[held] = opacity;
        plus[held++] = mode == TBlendMode::Plus;
    }
    flush();
}
