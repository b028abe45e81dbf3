#pragma once
// One row of a layer composed onto what lies under it, in any blend mode: both rows are
// 32-bit premultiplied pixels whose bytes are blue, green, red, alpha (Tile.h).

#include "platform/BlendMode.h"

#include <cstdint>

// Composes count pixels of src onto the count pixels of dst, which the result replaces.
// opacity (0 .. 255, clamped) first scales all four bytes of each source pixel, rounded to
// bytes, as a mask does. The result is source-over with the mode's mix B where both are
// present: co = cs (1 - ab) + cb (1 - as) + as ab B(Cb, Cs), ao = as + ab (1 - as), B taken
// on the un-premultiplied colours, per channel or, for Hue, Saturation, Color and
// Luminosity, on the colour as a whole; Plus adds the premultiplied bytes, clamped. Every
// byte is the formula's value rounded, within 1 of it, and no colour byte exceeds its alpha
// but in Normal and Plus, which take each channel as it is. Exactly: a transparent source
// pixel (all four bytes 0) leaves the destination pixel as it was, in every mode; a
// transparent destination pixel takes the scaled source pixel, if that is premultiplied;
// in Normal an opaque source pixel replaces the destination pixel. The rows may not
// overlap.
void BlendRow(TBlendMode mode, std::uint8_t* dst, const std::uint8_t* src, int count, int opacity);

// One layer's row for BlendRows: its pixels, as BlendRow's src, its opacity and its mode.
struct TBlendSource {
    const std::uint8_t* Pixels;
    int Opacity;
    TBlendMode Mode;
};

// Composes count pixels of each of layers source rows onto dst in turn, sources[0] first
// (the bottom): the same bytes as BlendRow for each of them, with consecutive Normal and
// Plus rows composed four at a time, so that dst is read and written once for the four.
void BlendRows(std::uint8_t* dst, const TBlendSource* sources, int layers, int count);

// Whether BlendRow and BlendRows may use the processor's vector instructions where it has them; the
// plain path gives the same bytes, and tests turn the vectors off to compare. Returns the
// setting it replaces.
bool SetBlendRowVectors(bool on);
