#pragma once
// TPalette: the colours at hand. The palette's swatches, at most MaxColors of them, in the
// order the strip shows and "," and "." step through; and the colours used last, newest
// first, at most MaxRecent, none twice.

#include "platform/Types.h"

#include <cstddef>
#include <vector>

class TPalette {
public:
    static constexpr std::size_t MaxColors = 28;
    static constexpr std::size_t MaxRecent = 12;

    // The 28 colours a new palette starts with, two rows of 14: black, the greys and the
    // darker shades above white, silver and the bright colours they go with.
    static const std::vector<TColor>& DefaultColors();

    TPalette();

    const std::vector<TColor>& Colors() const { return FColors; }
    // The first MaxColors of colors; an empty list gives the default colours.
    void SetColors(std::vector<TColor> colors);
    // Nothing for an index past the swatches.
    void SetColor(std::size_t index, TColor color);

    const std::vector<TColor>& Recent() const { return FRecent; }
    // The first MaxRecent distinct colours of recent, in its order.
    void SetRecent(const std::vector<TColor>& recent);
    // color becomes the newest recent colour, leaving its older place; the oldest goes when
    // there are more than MaxRecent. False when color was the newest already.
    bool Use(TColor color);

    // The swatch after (forward) or before the first one holding color, wrapping round at
    // the ends; from a colour the palette lacks, the first or the last swatch.
    TColor Step(TColor color, bool forward) const;

private:
    std::vector<TColor> FColors;
    std::vector<TColor> FRecent;
};
