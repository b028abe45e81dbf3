/*
 * Builds test bitmaps and turns pictures into forms a test can compare. The probe, text and colour
 * builders all end in MakePicture, which asks a rule for the colour of each pixel, row by row from
 * the top. The text and colour builders check their input before any bitmap exists, so bad rows
 * throw without a half-made picture. FillArea instead paints on a canvas that the caller already
 * has.
 */
#include "Pictures.h"

#include "platform/Canvas.h"

#include <stdexcept>
#include <string>

TPixelRule Solid(TColor colour) {
    return [colour](int, int) { return colour; };
}

TColor Probe(int x, int y) {
    return RGB(std::uint8_t(10 + x), std::uint8_t(100 + y), 7);
}

TColor Checker(int x, int y) {
    // Integer division numbers the squares: (3, 0) sums to 0 and is silver, (4, 0) to 1 and is
    // gray, (4, 4) to 2 and is silver.
    return (x / 4 + y / 4) % 2 == 0 ? clSilver : clGray;
}

std::unique_ptr<TBitmap> MakePicture(int width, int height, const TPixelRule& colour,
                                     TPixelFormat format) {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(format);
    picture->SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->PutPixel(x, y, colour(x, y));
    return picture;
}

std::unique_ptr<TBitmap> MakeProbe(int width, int height, TPixelFormat format) {
    return MakePicture(width, height, Probe, format);
}

std::unique_ptr<TBitmap> PictureFromText(std::initializer_list<std::string_view> rows,
                                         const TLegend& legend, TPixelFormat format) {
    // The copy allows indexing by row, which an initializer_list does not offer.
    const std::vector<std::string_view> text(rows);
    const std::size_t width = text.empty() ? 0 : text.front().size();
    for (const std::string_view row : text) {
        if (row.size() != width)
            throw std::invalid_argument("picture rows of unequal length");
        // Checked here, so legend.at below cannot throw std::out_of_range instead.
        for (const char symbol : row)
            if (!legend.contains(symbol))
                throw std::invalid_argument(std::string("no colour for '") + symbol + "'");
    }
    // The rule refers to locals of this function, so it must not be kept beyond this call.
    return MakePicture(
        int(width), int(text.size()),
        [&](int x, int y) { return legend.at(text[std::size_t(y)][std::size_t(x)]); }, format);
}

std::unique_ptr<TBitmap> PictureFromColours(const TColourRows& rows, TPixelFormat format) {
    const std::size_t width = rows.empty() ? 0 : rows.front().size();
    for (const std::vector<TColor>& row : rows)
        if (row.size() != width)
            throw std::invalid_argument("picture rows of unequal length");
    return MakePicture(
        int(width), int(rows.size()),
        [&rows](int x, int y) { return rows[std::size_t(y)][std::size_t(x)]; }, format);
}

std::vector<TColor> PixelsOf(const TBitmap& bitmap) {
    std::vector<TColor> pixels;
    pixels.reserve(std::size_t(bitmap.Width()) * std::size_t(bitmap.Height()));
    // Pixel (x, y) lands at index y * width + x.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            pixels.push_back(bitmap.GetPixel(x, y));
    return pixels;
}

std::unique_ptr<TBitmap> BitmapOf(const TTileSurface& surface) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(surface.Width(), surface.Height());
    surface.CopyTo(*bitmap, 0, 0, surface.BoundsRect());
    return bitmap;
}

namespace {

// One body serves both canvas types; it needs only a Brush and FillRect from either.
template <class Canvas> void FillAreaOf(Canvas& canvas, const TRect& rect, TColor colour) {
    const TBrush saved = canvas.Brush;
    // A bitmap left in the brush is taken out first, so that the fill depends on the colour.
    canvas.Brush.SetBitmap(nullptr);
    canvas.Brush.SetColor(colour);
    canvas.FillRect(rect);
    canvas.Brush = saved;
}

} // namespace

void FillArea(TCanvas& canvas, const TRect& rect, TColor colour) {
    FillAreaOf(canvas, rect, colour);
}

void FillArea(TTileCanvas& canvas, const TRect& rect, TColor colour) {
    FillAreaOf(canvas, rect, colour);
}
