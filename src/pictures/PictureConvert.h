#pragma once
// Pictures between Qt's QImage, the form other programs' pictures come in, and TBitmap.

class QImage;
class TBitmap;

// Makes target a 32-bit picture of image's size holding image as an imported picture: a
// pixel whose alpha is below 128 becomes clKeyColor (transparent once floated), every other
// pixel is opaque with its colour, and an opaque pixel of exactly clKeyColor becomes black.
// A null image makes target 0 x 0. Raises EOutOfMemory, target unchanged, when the memory
// cannot be had.
void ImportImage(const QImage& image, TBitmap& target);

// An opaque 32-bit copy of bitmap (24 or 32 bits per pixel). Both copies raise EOutOfMemory
// when Qt cannot have the memory for them.
QImage OpaqueImage(const TBitmap& bitmap);
// The same with every clKeyColor pixel fully transparent: a floating piece as other programs
// see it, which ImportImage turns back into the same pixels.
QImage KeyedImage(const TBitmap& bitmap);
