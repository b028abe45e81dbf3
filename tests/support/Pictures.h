#pragma once
// Pictures the tests build: from a rule per pixel, from rows of text, and probes whose
// every pixel is told apart from its neighbours and whose red differs from its blue, so that
// flipped rows, shifted columns and swapped channels cannot pass.

#include "platform/Bitmap.h"
#include "platform/TileCanvas.h"
#include "platform/TileSurface.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

// The colour a picture must have at (x, y).
using TPixelRule = std::function<TColor(int x, int y)>;

// One colour at every pixel.
TPixelRule Solid(TColor colour);

// A colour unique to every pixel of pictures up to 246 x 156, red 10 + x, green 100 + y,
// blue 7: never the key colour, black, white or a checkerboard colour.
TColor Probe(int x, int y);

// The editor's backdrop where every layer is transparent: squares of 4 pixels, silver at
// the top-left corner.
TColor Checker(int x, int y);

// A picture of width x height whose pixel (x, y) is colour(x, y).
std::unique_ptr<TBitmap> MakePicture(int width, int height, const TPixelRule& colour,
                                     TPixelFormat format = pf24bit);

std::unique_ptr<TBitmap> MakeProbe(int width, int height, TPixelFormat format = pf24bit);

// A picture written as text, top row first, one character a pixel, each standing for its
// colour in legend:
//     PictureFromText({"r.b",
//                      "..r"}, {{'r', Red}, {'b', Blue}, {'.', clKeyColor}})
// Rows of unequal length or characters missing from the legend throw std::invalid_argument.
using TLegend = std::map<char, TColor>;
std::unique_ptr<TBitmap> PictureFromText(std::initializer_list<std::string_view> rows,
                                         const TLegend& legend, TPixelFormat format = pf24bit);

// A picture from its colours, top row first; rows of unequal length throw
// std::invalid_argument. As many rows as given, so empty rows make a picture 0 pixels wide.
using TColourRows = std::vector<std::vector<TColor>>;
std::unique_ptr<TBitmap> PictureFromColours(const TColourRows& rows, TPixelFormat format = pf24bit);

// Every pixel, row by row from the top: a snapshot to compare whole states with.
std::vector<TColor> PixelsOf(const TBitmap& bitmap);

// Fills rect of canvas with colour, leaving its brush as it was.
// A pf24bit copy of surface, clKeyColor where it is transparent.
std::unique_ptr<TBitmap> BitmapOf(const TTileSurface& surface);

void FillArea(TCanvas& canvas, const TRect& rect, TColor colour);
void FillArea(TTileCanvas& canvas, const TRect& rect, TColor colour);
