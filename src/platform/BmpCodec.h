#pragma once
// Reading and writing Windows BMP pictures; TBitmap's stream and file methods call these.

class TBitmap;
class TStream;

// Reads one picture from the stream's position into target (pf24bit for pictures of up to
// 24 bits per pixel, pf32bit for 32-bit ones) and leaves the position right after the
// bytes the picture consumes, so a following record can be read. An empty rest reads as an
// empty 0 x 0 picture. Raises EInvalidGraphic or EReadError; target is unchanged then.
void ReadBmp(TStream& stream, TBitmap& target);

// What a picture's headers declare.
struct TBmpExtent {
    int Width = 0;
    int Height = 0;
    // Every pixel has its bytes in the stream: uncompressed or bitfield data that is not cut
    // short. Run-length data may stand for any number of pixels, so it never counts as
    // complete.
    bool Complete = true;
    // The data is run-length coded (RLE8, RLE4).
    bool RunLength = false;
};

// Reads the headers and moves past the picture exactly as ReadBmp would, decoding nothing.
// Raises what ReadBmp raises for headers or a colour table it refuses.
TBmpExtent SkipBmp(TStream& stream);

// Reads one picture as ReadBmp does, straight into a pf24bit target of width x height
// anchored at the top-left: rows and columns of the picture outside it are not read, and
// target pixels outside the picture are clKeyColor. Raises as ReadBmp does, and
// EInvalidGraphic for a target size beyond the limits; target is unchanged then.
void ReadBmpInto(TStream& stream, TBitmap& target, int width, int height);

// Writes source as one BMP picture: 54-byte headers, no colour table, bottom-up rows of
// 24 bits padded to 4 bytes (pf24bit) or of 32 bits (pf32bit, fourth byte 0).
// Raises EWriteError when the stream does not take every byte.
void WriteBmp(TStream& stream, const TBitmap& source);
