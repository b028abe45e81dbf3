#pragma once
// TCoverage: how much of each pixel a shape covers, 0 (none) to 255 (all of it), kept as runs
// of rows that leave out the pixels it does not touch at all. The shapes are made in fixed
// point, so every machine gets the same values: each pixel row is cut into 16 rows, and on
// each the part of the pixel's width inside the shape is measured to 1/256 of a pixel, the
// bounds rounded towards the inside of what is painted. A pixel wholly inside a shape is
// therefore exactly 255, and one wholly outside it is in no run.
//
// The geometry follows the hard-edged canvas: a shape of width w centred on a point measures
// from the pixel's centre for odd w and from its top-left corner for even w (raster::WideLine),
// and a box covers its columns Left..Right-1 and rows Top..Bottom-1 (TCanvas::Rectangle), so
// the pixels the hard pen paints are those whose centre a shape covers.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TCoverage {
public:
    // Count values of row Y from column Left, found from Offset in the values.
    struct TRun {
        int Y = 0;
        int Left = 0;
        int Count = 0;
        std::size_t Offset = 0;
    };

    // The widest pen the shapes take; wider ones are drawn at this width.
    static constexpr int MaxWidth = 1024;
    // Shapes reaching further than this from the origin are cut there (a segment) or not
    // drawn (a figure's box): no surface comes near it.
    static constexpr int MaxReach = 1 << 20;

    // The band of width pixels across around the segment a-b with round ends, end points
    // taken as the hard pen takes them; a round dab when a == b. Hardness 100 (percent) gives
    // a hard edge with only its border smoothed; below it the inner hardness part of the
    // radius is covered wholly and the coverage falls off evenly from there to the edge
    // (the mean of hard bands whose radii spread evenly over that stretch). Only the part
    // inside clip is kept; a width below 1 covers nothing.
    static TCoverage Segment(TPoint a, TPoint b, int width, int hardness, const TRect& clip);
    static TCoverage Dab(TPoint centre, int width, int hardness, const TRect& clip) {
        return Segment(centre, centre, width, hardness, clip);
    }
    // The ellipse inscribed in box (corners in any order), the ellipse through the middles
    // of the box's sides.
    static TCoverage Ellipse(const TRect& box, const TRect& clip);
    // The outline width pixels thick inside that ellipse: the ellipse less the one of the
    // same centre whose half axes are width shorter, so the outline is width pixels thick at
    // the ends of the axes, and all round a circle.
    static TCoverage EllipseOutline(const TRect& box, int width, const TRect& clip);
    // The border width pixels thick inside box (corners in any order); on whole pixels every
    // value is 0 or 255, the pixels of the hard outline of that width.
    static TCoverage RectangleOutline(const TRect& box, int width, const TRect& clip);

    const std::vector<TRun>& Runs() const { return FRuns; }
    const std::uint8_t* Values(const TRun& run) const { return FValues.data() + run.Offset; }
    bool IsEmpty() const { return FRuns.empty(); }
    // The smallest rectangle holding every run.
    TRect Bounds() const { return FBounds; }
    // The coverage of one pixel; 0 outside the runs.
    std::uint8_t At(int x, int y) const;

    // Adds count values of row y from column left, rows in increasing order; each stretch of
    // values above 0 becomes a run of its own.
    void AddRow(int y, int left, const std::uint8_t* values, int count);

private:
    static TCoverage EllipseFigure(const TRect& box, int width, const TRect& clip);

    std::vector<TRun> FRuns;
    std::vector<std::uint8_t> FValues;
    TRect FBounds;
};
