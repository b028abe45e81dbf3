#include "pictures/PictureConvert.h"

#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include <QImage>
#include <cstdint>

namespace {

constexpr QRgb KeyRgb = qRgb(GetRValue(clKeyColor), GetGValue(clKeyColor), GetBValue(clKeyColor));
constexpr QRgb BlackRgb = qRgb(0, 0, 0);

// The colour of a bitmap pixel whose bytes are blue, green, red.
QRgb RgbAt(const std::uint8_t* pixel) {
    return qRgb(pixel[2], pixel[1], pixel[0]);
}

// A copy of bitmap in format (32 bits a pixel, alpha in the top byte) in which clKeyColor
// pixels get keyAlpha and all others are opaque.
QImage ToImage(const TBitmap& bitmap, QImage::Format format, int keyAlpha) {
    QImage image(bitmap.Width(), bitmap.Height(), format);
    // Qt gives a null image when it cannot have the memory.
    if (image.isNull() && bitmap.Width() > 0 && bitmap.Height() > 0)
        throw EOutOfMemory();
    const int step = bitmap.BytesPerPixel();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* from = bitmap.ScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x, from += step) {
            const QRgb rgb = RgbAt(from);
            to[x] = rgb == KeyRgb ? qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), keyAlpha) : rgb;
        }
    }
    return image;
}

} // namespace

void ImportImage(const QImage& image, TBitmap& target) {
    // Straight (not premultiplied) alpha, so a half-transparent pixel keeps its own colour.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() && !image.isNull())
        throw EOutOfMemory();
    target.SetPixelFormat(pf32bit);
    target.SetSize(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* to = target.ScanLine(y);
        for (int x = 0; x < argb.width(); ++x, to += 4) {
            QRgb rgb = qAlpha(from[x]) < 128 ? KeyRgb : (from[x] | 0xFF000000u);
            if (qAlpha(from[x]) >= 128 && rgb == KeyRgb)
                rgb = BlackRgb;
            to[0] = std::uint8_t(qBlue(rgb));
            to[1] = std::uint8_t(qGreen(rgb));
            to[2] = std::uint8_t(qRed(rgb));
            to[3] = 0xFF;
        }
    }
    target.Changed(target.BoundsRect());
}

QImage OpaqueImage(const TBitmap& bitmap) {
    return ToImage(bitmap, QImage::Format_RGB32, 0xFF);
}

QImage KeyedImage(const TBitmap& bitmap) {
    return ToImage(bitmap, QImage::Format_ARGB32, 0);
}
