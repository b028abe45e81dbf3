#pragma once
// Reading and writing Windows BMP pictures; TBitmap's stream and file methods call these.

class TBitmap;
class TStream;

// Reads one picture from the stream's position into target (pf24bit for pictures of up to
// 24 bits per pixel, pf32bit for 32-bit ones) and leaves the position right after the
// bytes the picture consumes, so a following record can be read. An empty rest reads as an
// empty 0 x 0 picture. Raises EInvalidGraphic or EReadError; target is unchanged then.
void ReadBmp(TStream& stream, TBitmap& target);

// Writes source as one BMP picture: 54-byte headers, no colour table, bottom-up rows of
// 24 bits padded to 4 bytes (pf24bit) or of 32 bits (pf32bit, fourth byte 0).
// Raises EWriteError when the stream does not take every byte.
void WriteBmp(TStream& stream, const TBitmap& source);
