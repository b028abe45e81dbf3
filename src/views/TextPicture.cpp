/*
 * Turns styled text into a cropped image plus the offset that puts it back in its layout box.
 * DrawText takes the box from TextLayoutSize, refuses one that is too large, paints the lines on a
 * transparent image with room around the box, and cuts that to what PaintedRect finds. Measuring
 * and drawing share TextFont and Lines, so both work with the same font and line breaks.
 */
#include "views/TextPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace {

QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

// The smallest rectangle holding every pixel of image that is not fully transparent.
QRect PaintedRect(const QImage& image) {
    // The bounds start inverted: the first painted pixel sets all four, and right stays -1 if
    // there is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QFont TextFont(const TTextStyle& style) {
    QFont font(style.Family);
    font.setPixelSize(std::max(1, style.PixelSize));
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    font.setKerning(true);
    font.setStyleStrategy(style.Smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

QSize TextLayoutSize(const QString& text, const TTextStyle& style) {
    const QFont font = TextFont(style);
    const QFontMetrics metrics(font);
    const QStringList lines = Lines(text);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Empty text splits into one empty line, so its box is 0 wide but still one line spacing high;
    // "a\n" counts as two lines.
    return {width, int(lines.size()) * metrics.lineSpacing()};
}

int TextLineX(const QFont& font, const QString& line, int width, Qt::Alignment alignment) {
    const int advance = QFontMetrics(font).horizontalAdvance(line);
    if (alignment & Qt::AlignRight)
        return width - advance;
    if (alignment & Qt::AlignHCenter)
        return (width - advance) / 2;
    return 0;
}

TTextPicture DrawText(const QString& text, const TTextStyle& style, const QColor& colour) {
    const QFont font = TextFont(style);
    const QFontMetrics metrics(font);
    const QSize box = TextLayoutSize(text, style);
    // Tested before the image is allocated, so an oversized text costs only its measuring.
    if (box.width() > MaxTextSide || box.height() > MaxTextSide)
        return {{}, {}, true};
    // Room for what reaches past the box: a line's height on every side.
    const int margin = metrics.height();
    QImage image(box.width() + 2 * margin, box.height() + 2 * margin,
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {{}, {}, true};
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, style.Smooth);
        painter.setRenderHint(QPainter::Antialiasing, style.Smooth);
        painter.setFont(font);
        painter.setPen(colour);
        const QStringList lines = Lines(text);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(
                QPoint(margin + TextLineX(font, lines[i], box.width(), style.Alignment),
                       margin + i * metrics.lineSpacing() + metrics.ascent()),
                lines[i]);
    }
    const QRect painted = PaintedRect(image);
    if (painted.isEmpty())
        return {};
    // The painted rectangle counts from the image's corner, which lies margin pixels above and
    // left of the box: with a margin of 20, paint starting at (18, 25) gives the offset (-2, 5).
    return {image.copy(painted), painted.topLeft() - QPoint(margin, margin)};
}
