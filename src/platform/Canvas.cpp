#include "platform/Canvas.h"

#include "platform/Bitmap.h"
#include "platform/Raster.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

void TBrush::SetColor(TColor color) {
    FColor = color;
    if (FStyle == bsClear)
        FStyle = bsSolid;
}

void TBrush::SetStyle(TBrushStyle style) {
    FStyle = style;
    if (style == bsClear)
        FColor = clWhite;
}

namespace {

// A colour as the little-endian word of its stored bytes (blue, green, red); the fourth
// byte of a pf32bit pixel is always 0xFF.
constexpr std::uint32_t PixelWord(TColor color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr std::uint32_t Opaque = 0xFF000000;
// A key no stored pixel can have: the colour had a high byte (clInvalid).
constexpr std::uint32_t NoKey = 0xFFFFFFFF;

std::uint32_t KeyWord(TColor color) {
    return (color >> 24) != 0 ? NoKey : PixelWord(color);
}

std::uint32_t LoadPixel(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}

void StorePixel(std::uint8_t* p, int bpp, std::uint32_t word) {
    p[0] = std::uint8_t(word);
    p[1] = std::uint8_t(word >> 8);
    p[2] = std::uint8_t(word >> 16);
    if (bpp == 4)
        p[3] = 0xFF;
}

// Repeats the first period bytes of row over its first total bytes.
void RepeatPrefix(std::uint8_t* row, std::size_t period, std::size_t total) {
    for (std::size_t filled = period; filled < total;) {
        const std::size_t n = std::min(filled, total - filled);
        std::memcpy(row + filled, row, n);
        filled += n;
    }
}

void FillPixels(std::uint8_t* row, int bpp, std::size_t count, std::uint32_t word) {
    if (count == 0)
        return;
    StorePixel(row, bpp, word);
    RepeatPrefix(row, std::size_t(bpp), count * std::size_t(bpp));
}

// A rectangle in 64-bit coordinates, Right and Bottom exclusive, so that corner arithmetic
// on 32-bit input never overflows.
struct TBox {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Right = 0;
    std::int64_t Bottom = 0;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

TBox Ordered(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

TRect ClipTo(const TBitmap& bitmap, const TBox& box) {
    const TBox clipped{std::max<std::int64_t>(box.Left, 0), std::max<std::int64_t>(box.Top, 0),
                       std::min<std::int64_t>(box.Right, bitmap.Width()),
                       std::min<std::int64_t>(box.Bottom, bitmap.Height())};
    if (clipped.IsEmpty())
        return {};
    return {int(clipped.Left), int(clipped.Top), int(clipped.Right), int(clipped.Bottom)};
}

TRect ClipTo(const TBitmap& bitmap, const TRect& rect) {
    return ClipTo(bitmap, TBox{rect.Left, rect.Top, rect.Right, rect.Bottom});
}

const TBitmap* UsablePattern(const TBrush& brush) {
    const TBitmap* pattern = brush.Bitmap();
    return pattern && pattern->Width() > 0 && pattern->Height() > 0 ? pattern : nullptr;
}

// Paints area (inside the bitmap) with the brush: one row built, then copied down; a pattern
// gets one built row per pattern row.
void FillArea(TBitmap& bitmap, const TBrush& brush, const TRect& area) {
    if (area.IsEmpty() || brush.Style() == bsClear)
        return;
    const int bpp = bitmap.BytesPerPixel();
    const std::size_t offset = std::size_t(area.Left) * bpp;
    const std::size_t rowBytes = std::size_t(area.Width()) * bpp;
    const TBitmap* pattern = UsablePattern(brush);
    if (!pattern) {
        std::uint8_t* first = bitmap.ScanLine(area.Top) + offset;
        FillPixels(first, bpp, std::size_t(area.Width()), PixelWord(brush.Color()));
        for (int y = area.Top + 1; y < area.Bottom; ++y)
            std::memcpy(bitmap.ScanLine(y) + offset, first, rowBytes);
        return;
    }
    const int pw = pattern->Width();
    const int ph = pattern->Height();
    const int pbpp = pattern->BytesPerPixel();
    const int rows = int(std::min<std::int64_t>(ph, area.Height()));
    const int period = int(std::min<std::int64_t>(pw, area.Width()));
    std::vector<std::uint8_t> tiles(rowBytes * std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* tile = tiles.data() + rowBytes * std::size_t(r);
        const std::uint8_t* source = pattern->ScanLine((area.Top + r) % ph);
        for (int i = 0; i < period; ++i)
            StorePixel(tile + std::size_t(i) * bpp, bpp,
                       LoadPixel(source + std::size_t((area.Left + i) % pw) * pbpp));
        RepeatPrefix(tile, std::size_t(period) * bpp, rowBytes);
    }
    for (int y = area.Top; y < area.Bottom; ++y)
        std::memcpy(bitmap.ScanLine(y) + offset,
                    tiles.data() + rowBytes * std::size_t((y - area.Top) % rows), rowBytes);
}

// Paints columns left..right of row y with the brush, clipped to the bitmap.
void BrushRun(TBitmap& bitmap, const TBrush& brush, std::int64_t y, std::int64_t left,
              std::int64_t right) {
    FillArea(bitmap, brush, ClipTo(bitmap, TBox{left, y, right + 1, y + 1}));
}

// Paints columns left..right of row y with the pen, clipped to the bitmap. A dotted pen
// paints the pixels whose distance from origin, x + y, is even: along a rectangle's border
// this is one on, one off all the way round.
void PenRun(TBitmap& bitmap, const TPen& pen, TPoint origin, std::int64_t y, std::int64_t left,
            std::int64_t right) {
    const TRect run = ClipTo(bitmap, TBox{left, y, right + 1, y + 1});
    if (run.IsEmpty())
        return;
    const int bpp = bitmap.BytesPerPixel();
    const std::uint32_t word = PixelWord(pen.Color);
    std::uint8_t* row = bitmap.ScanLine(run.Top);
    if (pen.Style != psDot) {
        FillPixels(row + std::size_t(run.Left) * bpp, bpp, std::size_t(run.Width()), word);
        return;
    }
    for (std::int64_t x = run.Left; x < run.Right; ++x)
        if ((x - origin.X + y - origin.Y) % 2 == 0)
            StorePixel(row + std::size_t(x) * bpp, bpp, word);
}

// The border of box with the pen: rows Top and Bottom - 1, columns Left and Right - 1.
void Frame(TBitmap& bitmap, const TPen& pen, const TBox& box) {
    const TPoint origin{int(box.Left), int(box.Top)};
    PenRun(bitmap, pen, origin, box.Top, box.Left, box.Right - 1);
    if (box.Bottom - 1 > box.Top)
        PenRun(bitmap, pen, origin, box.Bottom - 1, box.Left, box.Right - 1);
    const std::int64_t top = std::max<std::int64_t>(box.Top + 1, 0);
    const std::int64_t bottom = std::min<std::int64_t>(box.Bottom - 1, bitmap.Height());
    for (std::int64_t y = top; y < bottom; ++y) {
        PenRun(bitmap, pen, origin, y, box.Left, box.Left);
        if (box.Right - 1 > box.Left)
            PenRun(bitmap, pen, origin, y, box.Right - 1, box.Right - 1);
    }
}

// One segment of a line or polyline; returns the clipped rectangle it painted. A 1-pixel or
// dotted pen draws the Bresenham line without b; dotted means one pixel on, one off, counted
// along the line, and dotPhase carries the count from a to b. A wider solid pen paints the
// round-ended band of raster::WideLine.
TRect StrokeSegment(TBitmap& bitmap, const TPen& pen, TPoint a, TPoint b, int& dotPhase) {
    if (pen.Style == psClear)
        return {};
    const int bpp = bitmap.BytesPerPixel();
    const std::uint32_t word = PixelWord(pen.Color);
    TBox painted{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const auto addRun = [&](std::int64_t y, std::int64_t left, std::int64_t right) {
        painted = {std::min(painted.Left, left), std::min(painted.Top, y),
                   std::max(painted.Right, right + 1), std::max(painted.Bottom, y + 1)};
    };
    if (pen.Style == psDot || pen.Width <= 1) {
        const bool dotted = pen.Style == psDot;
        const int phase = dotPhase;
        raster::ThinLine(a, b, bitmap.BoundsRect(), [&](int x, int y, std::int64_t step) {
            if (dotted && (phase + step) % 2 != 0)
                return;
            StorePixel(bitmap.ScanLine(y) + std::size_t(x) * bpp, bpp, word);
            addRun(y, x, x);
        });
        const std::int64_t steps =
            std::max(std::llabs(std::int64_t(b.X) - a.X), std::llabs(std::int64_t(b.Y) - a.Y));
        dotPhase = int((phase + steps) % 2);
    } else {
        raster::WideLine(a, b, pen.Width, bitmap.BoundsRect(), [&](int y, int left, int right) {
            FillPixels(bitmap.ScanLine(y) + std::size_t(left) * bpp, bpp,
                       std::size_t(right - left + 1), word);
            addRun(y, left, right);
        });
    }
    return painted.IsEmpty() ? TRect{} : ClipTo(bitmap, painted);
}

// Surface fill by spans with an explicit stack: each popped span is extended and filled on
// its row, and the runs it touches above and below are pushed.
template <int Bpp>
TRect FillSurface(TBitmap& bitmap, int x, int y, std::uint32_t seed, std::uint32_t paint) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    std::uint8_t* row = nullptr;
    const auto inside = [&](int px) {
        return px >= 0 && px < width && LoadPixel(row + std::size_t(px) * Bpp) == seed;
    };
    const auto set = [&](int px) { StorePixel(row + std::size_t(px) * Bpp, Bpp, paint); };
    struct TSeed {
        int Left, Right, Y, Dy;
    };
    std::vector<TSeed> stack{{x, x, y, 1}, {x, x, y - 1, -1}};
    TBox painted{x, y, x + 1, y + 1};
    while (!stack.empty()) {
        auto [x1, x2, sy, dy] = stack.back();
        stack.pop_back();
        if (sy < 0 || sy >= height)
            continue;
        row = bitmap.ScanLine(sy);
        int cx = x1;
        if (inside(cx)) {
            while (inside(cx - 1))
                set(--cx);
            if (cx < x1)
                stack.push_back({cx, x1 - 1, sy - dy, -dy});
        }
        while (x1 <= x2) {
            while (inside(x1))
                set(x1++);
            if (x1 > cx) {
                stack.push_back({cx, x1 - 1, sy + dy, dy});
                painted = {std::min<std::int64_t>(painted.Left, cx),
                           std::min<std::int64_t>(painted.Top, sy),
                           std::max<std::int64_t>(painted.Right, x1),
                           std::max<std::int64_t>(painted.Bottom, sy + 1)};
            }
            if (x1 - 1 > x2)
                stack.push_back({x2 + 1, x1 - 1, sy - dy, -dy});
            ++x1;
            while (x1 < x2 && !inside(x1))
                ++x1;
            cx = x1;
        }
    }
    return ClipTo(bitmap, painted);
}

// Pixels of a copy's source, read-only; a copy onto its own bitmap reads a snapshot.
struct TSource {
    const std::uint8_t* Base;
    std::size_t Stride;
    int Bpp;
    int Width;
    int Height;
    const std::uint8_t* Row(std::int64_t y) const { return Base + std::size_t(y) * Stride; }
};

enum class TKeyMode { Copy, Skip, Replace };

#if defined(__x86_64__)
// The 24-bit to 32-bit row of a layer composite, eight pixels a step: one byte shuffle
// widens 24 source bytes to eight words, one compare finds the key pixels, one blend keeps
// the old target word (Skip) or takes the fill (Replace) there. Returns the pixels done; the
// caller finishes the row, so that no load reads past the source row's last pixel.
template <TKeyMode Mode>
__attribute__((target("avx2"))) std::size_t WidenRowAvx2(const std::uint8_t* source,
                                                         std::uint8_t* target, std::size_t count,
                                                         std::uint32_t key, std::uint32_t fill) {
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                           1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(int(Opaque));
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i fills = _mm256_set1_epi32(int(fill | Opaque));
    std::size_t i = 0;
    // A step reads bytes 3i .. 3i + 27 of the source.
    for (; i + 10 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i + 12));
        const __m256i words = _mm256_shuffle_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), widen);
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

// Copies source rectangle from onto dest of target: 1:1 for equal sizes, else stretched by
// nearest neighbour. Target pixels whose source pixel lies outside the source stay as they
// were. Returns the clipped rectangle of dest.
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

TBox BoxOf(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

} // namespace

void TCanvas::FillRect(const TRect& rect) {
    const TRect area = Brush.Style() == bsClear ? TRect{} : ClipTo(FBitmap, rect);
    FillArea(FBitmap, Brush, area);
    FBitmap.Changed(area);
}

// The border is one pixel wide whatever the pen width; a dotted border starts with a dot at
// the top-left corner.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    TBox box = Ordered(x1, y1, x2, y2);
    TRect touched;
    if (Pen.Style == psClear) {
        --box.Right;
        --box.Bottom;
        if (Brush.Style() != bsClear) {
            touched = ClipTo(FBitmap, box);
            FillArea(FBitmap, Brush, touched);
        }
    } else if (!box.IsEmpty()) {
        FillArea(FBitmap, Brush,
                 ClipTo(FBitmap, TBox{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}));
        Frame(FBitmap, Pen, box);
        touched = ClipTo(FBitmap, box);
    }
    FBitmap.Changed(touched);
}

// Inside test per row at pixel centres (raster::EllipseRow); the outline is every pixel of
// the figure with a 4-neighbour outside it, so it is closed and one pixel thin whatever the
// pen width, and dotted like the rectangle's border.
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    TBox box = Ordered(x1, y1, x2, y2);
    if (Pen.Style == psClear) {
        --box.Right;
        --box.Bottom;
    }
    const bool paints = Pen.Style != psClear || Brush.Style() != bsClear;
    const TRect touched = paints ? ClipTo(FBitmap, box) : TRect{};
    const TRect figure{int(box.Left), int(box.Top), int(box.Right), int(box.Bottom)};
    const TPoint origin{figure.Left, figure.Top};
    for (int y = touched.Top; y < touched.Bottom; ++y) {
        const raster::TSpan span = raster::EllipseRow(figure, y);
        if (span.IsEmpty())
            continue;
        if (Pen.Style == psClear) {
            BrushRun(FBitmap, Brush, y, span.Left, span.Right);
            continue;
        }
        // Columns inside both neighbouring rows' spans are not on the outline.
        const raster::TSpan above = raster::EllipseRow(figure, std::int64_t(y) - 1);
        const raster::TSpan below = raster::EllipseRow(figure, std::int64_t(y) + 1);
        const bool enclosed = !above.IsEmpty() && !below.IsEmpty();
        const std::int64_t innerLeft =
            enclosed ? std::max({above.Left, below.Left, span.Left + 1}) : span.Right + 1;
        const std::int64_t innerRight =
            enclosed ? std::min({above.Right, below.Right, span.Right - 1}) : span.Right;
        if (innerLeft > innerRight) {
            PenRun(FBitmap, Pen, origin, y, span.Left, span.Right);
            continue;
        }
        PenRun(FBitmap, Pen, origin, y, span.Left, innerLeft - 1);
        BrushRun(FBitmap, Brush, y, innerLeft, innerRight);
        PenRun(FBitmap, Pen, origin, y, innerRight + 1, span.Right);
    }
    FBitmap.Changed(touched);
}

void TCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
    FDotPhase = 0;
}

void TCanvas::LineTo(int x, int y) {
    const TRect touched = StrokeSegment(FBitmap, Pen, FPenPos, {x, y}, FDotPhase);
    FPenPos = {x, y};
    FBitmap.Changed(touched);
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    TRect touched;
    int phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        touched = UnionRect(touched, StrokeSegment(FBitmap, Pen, points[i - 1], points[i], phase));
    FBitmap.Changed(touched);
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle) {
    const std::uint32_t seed = KeyWord(color);
    const std::uint32_t paint = PixelWord(Brush.Color());
    TRect touched;
    if (FBitmap.BoundsRect().Contains(x, y) && Brush.Style() != bsClear && seed != paint &&
        LoadPixel(FBitmap.ScanLine(y) + std::size_t(x) * FBitmap.BytesPerPixel()) == seed)
        touched = FBitmap.BytesPerPixel() == 3 ? FillSurface<3>(FBitmap, x, y, seed, paint)
                                               : FillSurface<4>(FBitmap, x, y, seed, paint);
    FBitmap.Changed(touched);
}

TColor TCanvas::Pixels(int x, int y) const {
    return FBitmap.BoundsRect().Contains(x, y) ? FBitmap.GetPixel(x, y) : clInvalid;
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    TRect touched;
    if (FBitmap.BoundsRect().Contains(x, y)) {
        FBitmap.PutPixel(x, y, color);
        touched = {x, y, x + 1, y + 1};
    }
    FBitmap.Changed(touched);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
    FBitmap.Changed(Blit(FBitmap, BoxOf(dest), source.Bitmap(), src, TKeyMode::Copy, NoKey, 0));
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor color) {
    const TKeyMode mode = Brush.Style() == bsClear ? TKeyMode::Skip : TKeyMode::Replace;
    FBitmap.Changed(
        Blit(FBitmap, BoxOf(dest), bitmap, src, mode, KeyWord(color), PixelWord(Brush.Color())));
}

void TCanvas::Draw(int x, int y, const TBitmap& graphic) {
    const TBox dest{x, y, std::int64_t(x) + graphic.Width(), std::int64_t(y) + graphic.Height()};
    const TKeyMode mode = graphic.Transparent ? TKeyMode::Skip : TKeyMode::Copy;
    const std::uint32_t key = graphic.Transparent ? KeyWord(graphic.TransparentColor) : NoKey;
    FBitmap.Changed(Blit(FBitmap, dest, graphic, graphic.BoundsRect(), mode, key, 0));
}
