#pragma once
// The text tool's picture: lines of text drawn by Qt's text engine in one font and colour,
// laid out as the text box shows them and as the piece placed from them holds them.
//
// The layout: the box's top-left corner is (0, 0); line i (split at '\n') has its baseline at
// i * lineSpacing + ascent of the font's metrics, and starts at x 0, at (width - advance) / 2
// (rounded down) or at width - advance for left, centred and right alignment, width being the
// largest advance of the lines. Glyphs may reach past that box (bearings, italics), so the
// picture is drawn larger and cut to its painted pixels.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

struct TTextStyle {
    QString Family;
    int PixelSize = 24;
    bool Bold = false;
    bool Italic = false;
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    Qt::Alignment Alignment = Qt::AlignLeft;
    // Antialiased edges; without, every pixel drawn is the colour itself or nothing.
    bool Smooth = true;

    friend bool operator==(const TTextStyle&, const TTextStyle&) = default;
};

// The font a style draws with, antialiasing off when the style is not smooth.
QFont TextFont(const TTextStyle& style);

// The layout box of text: the largest line's advance wide, a line spacing a line high.
QSize TextLayoutSize(const QString& text, const TTextStyle& style);
// Where line's text starts in a layout box width wide.
int TextLineX(const QFont& font, const QString& line, int width, Qt::Alignment alignment);

// The largest layout box drawn, in pixels on either side: a larger text would make a picture
// too large to hold and to place.
constexpr int MaxTextSide = 8192;

struct TTextPicture {
    // 32-bit premultiplied (QImage::Format_ARGB32_Premultiplied); null when nothing was painted.
    QImage Image;
    // Where the image's top-left lies from the layout box's top-left.
    QPoint Offset;
    // The layout box is past MaxTextSide, or Qt could not have the memory: nothing was drawn.
    bool TooLarge = false;
};

// text drawn in colour, cut to its painted pixels.
TTextPicture DrawText(const QString& text, const TTextStyle& style, const QColor& colour);
