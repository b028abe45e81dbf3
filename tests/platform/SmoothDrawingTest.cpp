// Smooth-edged shapes as coverage, their stroke layer and its putting onto a layer, checked
// on exact pixel values of small surfaces: the hard pen's pixels inside, nothing outside, and
// the partial values beside an area measured slowly by sampling.

#include "platform/SmoothDrawing.h"
#include "platform/Coverage.h"
#include "platform/Errors.h"
#include "platform/OutOfMemoryFault.h"
#include "platform/Raster.h"
#include "platform/TileCanvas.h"
#include "platform/TileSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sixteen rows measured per pixel leave a partial value at most half a row's share (8) from
// the true area; the sampled area adds its own small error.
constexpr int EdgeTolerance = 10;

// Copies the pixel's four bytes into a word with memcpy, which needs no alignment and breaks no
// aliasing rule. Comparing whole words checks the three colour channels and the alpha at once.
std::uint32_t RawAt(const TTileSurface& surface, int x, int y) {
    std::uint32_t word = 0;
    std::memcpy(&word, surface.Read(x, y).Data, 4);
    return word;
}

// Stores the word as it is, past all drawing code, so the caller must pass channels already
// premultiplied by the alpha.
void PutRaw(TTileSurface& surface, int x, int y, std::uint32_t word) {
    std::memcpy(surface.Write(x, y).Data, &word, 4);
}

// Packs blue into the lowest byte and alpha into the highest, so the arguments come in the reverse
// of RGB's order. Each part is cast before its shift, because an alpha of 128 or more shifted by
// 24 would not fit a signed int.
constexpr std::uint32_t Raw(int b, int g, int r, int a) {
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 |
           std::uint32_t(a) << 24;
}

// Projects the point onto the line through a and b and clamps the position t to the segment, which
// gives the band round ends. From (0, 0) to (10, 0), the point (13, 4) has t = 1.3, clamped to 1,
// and so the distance 5 from the end. Equal ends would divide by zero; t = 0 then makes it the
// distance to that one point.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The mean of value over 64 x 64 points spread over pixel (x, y), in 0..255.
double SampledArea(int x, int y, const std::function<double(double, double)>& value) {
    // The points are the centres of a 64 x 64 grid, so they lie strictly inside the pixel and
    // never on its border.
    constexpr int N = 64;
    double sum = 0;
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            sum += value(x + (i + 0.5) / N, y + (j + 0.5) / N);
    return 255 * sum / (N * N);
}

// A segment of the hard pen's geometry in continuous coordinates, pixel x spanning x..x+1.
struct TBandCase {
    const char* Name;
    TPoint A, B;
    int Width;
};

struct TGeometry {
    double Ax, Ay, Bx, By, Radius;
};

// An odd width puts the axis through pixel centres, an even one along pixel borders. Width 1 at 10
// gives the axis 10.5 and radius 0.5, which is just pixel 10; width 6 at 9 gives the axis 9 and
// radius 3, which is pixels 6 to 11.
TGeometry Geometry(const TBandCase& c) {
    const double offset = c.Width % 2 != 0 ? 0.5 : 0.0;
    return {c.A.X + offset, c.A.Y + offset, c.B.X + offset, c.B.Y + offset, c.Width / 2.0};
}

// Starts at the origin, so y * Width + x can index a flat array of its pixels without taking off
// Left and Top.
const TRect Clip{0, 0, 40, 36};

class SmoothSegment : public testing::TestWithParam<TBandCase> {};

// Inside pixels are exactly 255, pixels clear of the band are in no run, and the rest match
// the sampled area.
TEST_P(SmoothSegment, HardEdgeMatchesTheArea) {
    const TBandCase& c = GetParam();
    const TGeometry g = Geometry(c);
    const TCoverage coverage = TCoverage::Segment(c.A, c.B, c.Width, 100, Clip);
    // The farthest a point of a pixel can be from its centre, about 0.707. A centre at least the
    // radius plus this away means that the pixel shares no area with the band.
    const double halfDiagonal = std::sqrt(0.5);
    for (int y = Clip.Top; y < Clip.Bottom; ++y)
        for (int x = Clip.Left; x < Clip.Right; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const int value = coverage.At(x, y);
            const double centre = SegmentDistance(x + 0.5, y + 0.5, g.Ax, g.Ay, g.Bx, g.By);
            // The points within a radius of a segment form a convex shape, so four corners inside
            // it prove that the whole pixel is inside.
            bool corners = true;
            for (const int cy : {y, y + 1})
                for (const int cx : {x, x + 1})
                    corners =
                        corners && SegmentDistance(cx, cy, g.Ax, g.Ay, g.Bx, g.By) <= g.Radius;
            if (corners) {
                ASSERT_EQ(value, 255);
            } else if (centre >= g.Radius + halfDiagonal) {
                ASSERT_EQ(value, 0);
            }
            const double area = SampledArea(x, y, [&](double px, double py) {
                return SegmentDistance(px, py, g.Ax, g.Ay, g.Bx, g.By) <= g.Radius ? 1.0 : 0.0;
            });
            // Holds for every pixel, also the two exact kinds above; for pixels on the edge it is
            // the only check.
            ASSERT_NEAR(value, area, EdgeTolerance);
        }
}

// Every pixel the hard pen paints is touched, and every pixel wholly covered is one the
// hard pen paints: the two agree on where the band lies.
TEST_P(SmoothSegment, HoldsTheHardPenAndLiesWithinItsEdge) {
    const TBandCase& c = GetParam();
    const TCoverage coverage = TCoverage::Segment(c.A, c.B, c.Width, 100, Clip);
    std::vector<bool> hard(std::size_t(Clip.Width() * Clip.Height()));
    // The right end of a run is inclusive, hence the <=. The index into hard is not checked, so
    // the runs must stay within Clip.
    raster::WideLine(c.A, c.B, c.Width, Clip, [&](int y, int left, int right) {
        for (int x = left; x <= right; ++x)
            hard[std::size_t(y * Clip.Width() + x)] = true;
    });
    for (int y = Clip.Top; y < Clip.Bottom; ++y)
        for (int x = Clip.Left; x < Clip.Right; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const int value = coverage.At(x, y);
            // The two pens need not agree on partial pixels: a hard pixel may have any value above
            // 0, and one the hard pen leaves out any value below 255.
            if (hard[std::size_t(y * Clip.Width() + x)]) {
                ASSERT_GT(value, 0);
            } else {
                ASSERT_LT(value, 255);
            }
        }
}

// Besides plain dots and lines, the rows hold bands that reach past Clip: LeavesTheClip34 has both
// ends outside it, and Dot100Cut has its centre at row 40, below the last row 35, so only a part
// of the disc is seen.
INSTANTIATE_TEST_SUITE_P(Bands, SmoothSegment,
                         testing::Values(TBandCase{"Dot1", {10, 10}, {10, 10}, 1},
                                         TBandCase{"Dot5", {10, 12}, {10, 12}, 5},
                                         TBandCase{"Dot20", {20, 18}, {20, 18}, 20},
                                         TBandCase{"Horizontal6", {4, 9}, {30, 9}, 6},
                                         TBandCase{"Vertical3", {17, 2}, {17, 31}, 3},
                                         TBandCase{"Shallow7", {3, 5}, {36, 14}, 7},
                                         TBandCase{"Steep4", {28, 1}, {22, 33}, 4},
                                         TBandCase{"Diagonal1", {2, 30}, {31, 3}, 1},
                                         TBandCase{"LeavesTheClip34", {-6, 30}, {44, 20}, 34},
                                         TBandCase{"Dot100Cut", {5, 40}, {5, 40}, 100}),
                         [](const testing::TestParamInfo<TBandCase>& row) {
                             return std::string(row.param.Name);
                         });

struct TSoftCase {
    const char* Name;
    int Width;
    int Hardness;
};

class SoftDab : public testing::TestWithParam<TSoftCase> {};

// The hard part of the radius is covered wholly, the coverage falls off evenly to nothing at
// the edge, and nothing lies beyond it.
TEST_P(SoftDab, FallsOffFromTheHardPartToTheEdge) {
    const TSoftCase& c = GetParam();
    const TPoint centre{18, 17};
    // A dab is a segment whose two ends are the same point, so the half-pixel rule for odd widths
    // applies to it as well.
    const TGeometry g = Geometry({"", centre, centre, c.Width});
    // For Half20 the radius is 10 and the inner radius 5: full coverage up to 5, then half of it
    // at 7.5 and none from 10 on.
    const double inner = g.Radius * c.Hardness / 100;
    const TCoverage coverage = TCoverage::Dab(centre, c.Width, c.Hardness, Clip);
    for (int y = Clip.Top; y < Clip.Bottom; ++y)
        for (int x = Clip.Left; x < Clip.Right; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const int value = coverage.At(x, y);
            // The distance from the dab's centre to the pixel's farthest corner: half a pixel is
            // added on each axis to the distance between the centres. If even that corner lies in
            // the hard part, the whole pixel does.
            const double far =
                std::hypot(std::abs(x + 0.5 - g.Ax) + 0.5, std::abs(y + 0.5 - g.Ay) + 0.5);
            if (far <= inner) {
                ASSERT_EQ(value, 255);
            }
            const double area = SampledArea(x, y, [&](double px, double py) {
                const double d = std::hypot(px - g.Ax, py - g.Ay);
                // Needs a hardness below 100; at 100 the inner radius equals the outer one and
                // this divides by zero. Inside the hard part the quotient is above 1 and is
                // clamped.
                return std::clamp((g.Radius - d) / (g.Radius - inner), 0.0, 1.0);
            });
            ASSERT_NEAR(value, area, EdgeTolerance);
            // The tolerance alone would let a value up to 10 pass here, so a pixel without any
            // sampled area is held to exactly 0.
            if (area == 0) {
                ASSERT_EQ(value, 0);
            }
        }
    // Along a row from the centre outwards the coverage never grows.
    for (int x = centre.X + 1; x < Clip.Right; ++x)
        ASSERT_LE(coverage.At(x, centre.Y), coverage.At(x - 1, centre.Y)) << "column " << x;
}

// Hardness 0 leaves no hard part at all, so for Soft21 and Soft3 the fall-off starts at the centre
// and no pixel is expected to be wholly covered.
INSTANTIATE_TEST_SUITE_P(Hardness, SoftDab,
                         testing::Values(TSoftCase{"Soft21", 21, 0}, TSoftCase{"Half20", 20, 50},
                                         TSoftCase{"Firm9", 9, 90}, TSoftCase{"Soft3", 3, 0}),
                         [](const testing::TestParamInfo<TSoftCase>& row) {
                             return std::string(row.param.Name);
                         });

TEST(SmoothFigure, RectangleOutlineOnWholePixelsIsTheHardFrame) {
    struct TCase {
        TRect Box;
        int Width;
    };
    // The second box has its corners swapped. The third is only 4 high with a frame 3 wide, so the
    // upper and lower bars overlap and the whole box is filled. The fourth runs past Clip on the
    // left and right.
    for (const TCase& c : {TCase{{3, 4, 30, 22}, 1}, TCase{{30, 22, 3, 4}, 4},
                           TCase{{5, 5, 12, 9}, 3}, TCase{{-5, 2, 60, 30}, 7}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width);
        const TCoverage coverage = TCoverage::RectangleOutline(c.Box, c.Width, Clip);
        // Puts the corners in order first, since the frame test below takes Left and Top as the
        // smaller sides.
        const TRect box{std::min(c.Box.Left, c.Box.Right), std::min(c.Box.Top, c.Box.Bottom),
                        std::max(c.Box.Left, c.Box.Right), std::max(c.Box.Top, c.Box.Bottom)};
        for (int y = Clip.Top; y < Clip.Bottom; ++y)
            for (int x = Clip.Left; x < Clip.Right; ++x) {
                const bool frame =
                    box.Contains(x, y) && (x < box.Left + c.Width || x >= box.Right - c.Width ||
                                           y < box.Top + c.Width || y >= box.Bottom - c.Width);
                ASSERT_EQ(coverage.At(x, y), frame ? 255 : 0) << "pixel " << x << ", " << y;
            }
    }
}

TEST(SmoothFigure, EllipsesMatchTheSampledArea) {
    struct TCase {
        TRect Box;
        int Width;
    };
    // Width 0 stands for the filled ellipse.
    for (const TCase& c :
         {TCase{{2, 3, 33, 34}, 3}, TCase{{36, 30, 1, 8}, 5}, TCase{{10, 2, 21, 33}, 1},
          TCase{{4, 4, 12, 10}, 6}, TCase{{3, 30, 38, 9}, 0}, TCase{{-40, -7, 41, 26}, 0}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width);
        const TCoverage coverage = c.Width == 0 ? TCoverage::Ellipse(c.Box, Clip)
                                                : TCoverage::EllipseOutline(c.Box, c.Width, Clip);
        const double cx = (c.Box.Left + c.Box.Right) / 2.0;
        const double cy = (c.Box.Top + c.Box.Bottom) / 2.0;
        // The absolute value serves the box {36, 30, 1, 8}, whose corners are swapped; the centre
        // is the same in either order.
        const double a = std::abs(c.Box.Right - c.Box.Left) / 2.0;
        const double b = std::abs(c.Box.Bottom - c.Box.Top) / 2.0;
        // The half axes must be tested before they are squared. For the 8 x 6 box with width 6 the
        // inner ones are 4 - 6 = -2 and 3 - 6 = -3; squared, they would make a hole where the
        // outline has closed up.
        const auto inside = [](double px, double py, double ha, double hb) {
            return ha > 0 && hb > 0 && px * px / (ha * ha) + py * py / (hb * hb) <= 1;
        };
        for (int y = Clip.Top; y < Clip.Bottom; ++y)
            for (int x = Clip.Left; x < Clip.Right; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const double area = SampledArea(x, y, [&](double px, double py) {
                    // Moves the sample to the ellipse's centre, as inside expects. The parameters
                    // are copies, so SampledArea's own point is not touched.
                    px -= cx;
                    py -= cy;
                    return inside(px, py, a, b) &&
                                   !(c.Width > 0 && inside(px, py, a - c.Width, b - c.Width))
                               ? 1.0
                               : 0.0;
                });
                const int value = coverage.At(x, y);
                ASSERT_NEAR(value, area, EdgeTolerance);
                // Wholly inside the outer ellipse (which is convex: its corners tell) and
                // clear of the inner one, or clear of the outer or within the inner one, as
                // points of the pixel's closed square show.
                bool corners = true;
                // These three start true and are cleared by the first point that disagrees, so
                // each stays true only if it holds at every point tried.
                bool clearOfInner = true;
                bool clearOfOuter = true;
                bool withinInner = true;
                for (int j = 0; j <= 64; ++j)
                    for (int i = 0; i <= 64; ++i) {
                        // Steps of 1/64 from 0 to 64 include the pixel's borders and corners,
                        // which SampledArea leaves out. An edge that just touches the pixel is
                        // therefore seen, and no exact value is demanded there.
                        const double px = x + i / 64.0 - cx;
                        const double py = y + j / 64.0 - cy;
                        const bool outer = inside(px, py, a, b);
                        const bool hole = c.Width > 0 && inside(px, py, a - c.Width, b - c.Width);
                        if ((i == 0 || i == 64) && (j == 0 || j == 64))
                            corners = corners && outer;
                        clearOfInner = clearOfInner && !hole;
                        clearOfOuter = clearOfOuter && !outer;
                        withinInner = withinInner && hole;
                    }
                // The corners prove only that the outer ellipse holds the pixel. The hole can lie
                // between them, so all 65 x 65 points must be clear of it too.
                if (corners && clearOfInner) {
                    ASSERT_EQ(value, 255);
                }
                if (clearOfOuter || withinInner) {
                    ASSERT_EQ(value, 0);
                }
            }
    }
}

// Points far beyond any surface are cut exactly along their line: the same pixels as the
// near segment of the same line.
TEST(SmoothSegmentReach, FarEndsDrawTheSameBand) {
    // Both segments lie on the diagonal through the clip, and the ends of the near one are far
    // enough outside it that their round caps do not show. What is seen must then not depend on
    // how far away the ends are.
    const TCoverage far =
        TCoverage::Segment({-1000000000, -1000000000}, {1000000000, 1000000000}, 5, 100, Clip);
    const TCoverage near = TCoverage::Segment({-20, -20}, {60, 60}, 5, 100, Clip);
    // Without this, two empty coverages would agree everywhere and the test would show nothing.
    ASSERT_FALSE(near.IsEmpty());
    EXPECT_EQ(far.Bounds(), near.Bounds());
    for (int y = Clip.Top; y < Clip.Bottom; ++y)
        for (int x = Clip.Left; x < Clip.Right; ++x)
            ASSERT_EQ(far.At(x, y), near.At(x, y)) << "pixel " << x << ", " << y;
    // The ends are 4294967295 apart, more than an int can hold. Width 3 on row 7 has its axis at
    // 7.5 and radius 1.5, so it spans 6 to 9: rows 6, 7 and 8 are whole, rows 5 and 9 untouched.
    const TCoverage row = TCoverage::Segment({INT32_MIN, 7}, {INT32_MAX, 7}, 3, 100, Clip);
    for (int x = Clip.Left; x < Clip.Right; ++x)
        for (int y = 5; y <= 9; ++y)
            ASSERT_EQ(row.At(x, y), y >= 6 && y <= 8 ? 255 : 0) << "pixel " << x << ", " << y;
}

TEST(SmoothSegmentReach, NothingForNoWidthOrOutsideTheClip) {
    // Each line is empty for its own reason: no width, a band starting at column 100 where the
    // clip ends at 40, a box without width, and an empty clip.
    EXPECT_TRUE(TCoverage::Segment({5, 5}, {20, 20}, 0, 100, Clip).IsEmpty());
    EXPECT_TRUE(TCoverage::Segment({100, 5}, {200, 5}, 9, 100, Clip).IsEmpty());
    EXPECT_TRUE(TCoverage::EllipseOutline({5, 5, 5, 20}, 2, Clip).IsEmpty());
    EXPECT_TRUE(TCoverage::RectangleOutline({5, 5, 20, 20}, 2, {}).IsEmpty());
    // A figure's box reaching beyond any surface is not drawn.
    EXPECT_TRUE(TCoverage::Ellipse({INT32_MIN, 0, INT32_MAX, 10}, Clip).IsEmpty());
    EXPECT_TRUE(TCoverage::RectangleOutline({0, INT32_MIN, 10, 10}, 3, Clip).IsEmpty());
}

// Wider pens are drawn at the widest width, which still covers the whole clip here.
TEST(SmoothSegmentReach, WidestPen) {
    const TCoverage dab = TCoverage::Dab({20, 20}, 1 << 30, 100, Clip);
    EXPECT_EQ(dab.Bounds(), Clip);
    for (int y = Clip.Top; y < Clip.Bottom; ++y)
        for (int x = Clip.Left; x < Clip.Right; ++x)
            ASSERT_EQ(dab.At(x, y), 255) << "pixel " << x << ", " << y;
}

// The stroke layer holds the colour premultiplied by the coverage and keeps the larger alpha
// where shapes overlap.
TEST(StrokeLayer, KeepsTheLargerCoverage) {
    TTileSurface stroke(80, 40);
    const TColor colour = RGB(200, 100, 3);
    // Around the centres 60.5 and 64.5 with radius 4.5 the dabs take columns 56 to 64 and 60 to
    // 68. They overlap in 60 to 64, and at hardness 0 their values differ there, so it matters
    // which of the two is kept.
    const TCoverage left = TCoverage::Dab({60, 20}, 9, 0, stroke.BoundsRect());
    const TCoverage right = TCoverage::Dab({64, 20}, 9, 0, stroke.BoundsRect());
    EXPECT_EQ(DrawCoverage(stroke, left, colour), left.Bounds());
    const TRect second = DrawCoverage(stroke, right, colour);
    // The second result may be smaller than the dab's bounds, because pixels where the first dab
    // is already as strong do not change.
    EXPECT_TRUE(HoldsRect(right.Bounds(), second));
    EXPECT_FALSE(second.IsEmpty());
    // Rounds to the nearest: 100 at alpha 128 is 50.2, stored as 50.
    const auto premultiplied = [](int channel, int alpha) {
        return int(std::lround(channel * alpha / 255.0));
    };
    for (int y = 0; y < stroke.Height(); ++y)
        for (int x = 0; x < stroke.Width(); ++x) {
            // The larger value and not the sum, so a stroke that passes over itself does not grow
            // denser where its dabs overlap.
            const int a = std::max(left.At(x, y), right.At(x, y));
            ASSERT_EQ(RawAt(stroke, x, y),
                      Raw(premultiplied(3, a), premultiplied(100, a), premultiplied(200, a), a))
                << "pixel " << x << ", " << y;
        }
    // The same shapes again change nothing.
    EXPECT_TRUE(DrawCoverage(stroke, left, colour).IsEmpty());
}

// All three words are premultiplied pixels as Raw packs them. Expected is the layer's pixel after
// the stroke was put on.
struct TApplyCase {
    const char* Name;
    TStrokeMode Mode;
    std::uint32_t Layer, Stroke, Expected;
};

class ApplyStrokeTest : public testing::TestWithParam<TApplyCase> {};

TEST_P(ApplyStrokeTest, ComposesOnePixel) {
    const TApplyCase& c = GetParam();
    TTileSurface layer(70, 10);
    TTileSurface stroke(70, 10);
    PutRaw(layer, 65, 3, c.Layer);
    // The neighbour has no stroke over it, so it must keep its value and stay out of the changed
    // rectangle.
    PutRaw(layer, 66, 3, Raw(10, 20, 30, 255));
    PutRaw(stroke, 65, 3, c.Stroke);
    const TRect changed = ApplyStroke(layer, stroke, layer.BoundsRect(), c.Mode);
    EXPECT_EQ(RawAt(layer, 65, 3), c.Expected);
    EXPECT_EQ(RawAt(layer, 66, 3), Raw(10, 20, 30, 255));
    // A stroke without alpha changes nothing in either mode, and an erase changes nothing where
    // the layer is already transparent. Painting with any alpha counts as a change.
    const bool changes =
        c.Stroke >> 24 != 0 && (c.Mode == TStrokeMode::Paint || c.Layer >> 24 != 0);
    const TRect expected = changes ? TRect{65, 3, 66, 4} : TRect{};
    EXPECT_EQ(changed, expected);
}

// Painting gives stroke + layer * (255 - stroke alpha) / 255, rounded. In PaintOverHalf the
// layer's 100 becomes 100 * 205 / 255 = 80, and the alpha 50 + 80 = 130. Erasing keeps only the
// second part: in EraseHalfAgain 128 * 127 / 255 gives 64 and the red 2 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Pixels, ApplyStrokeTest,
    testing::Values(
        TApplyCase{"PaintWhole", TStrokeMode::Paint, Raw(9, 9, 9, 255), Raw(40, 50, 60, 255),
                   Raw(40, 50, 60, 255)},
        TApplyCase{"PaintOnTransparent", TStrokeMode::Paint, 0, Raw(20, 0, 64, 128),
                   Raw(20, 0, 64, 128)},
        // 64 + 200 * 127 / 255 = 64 + 99.6.
        TApplyCase{"PaintHalfOverOpaque", TStrokeMode::Paint, Raw(200, 100, 0, 255),
                   Raw(0, 64, 64, 128), Raw(100, 114, 64, 255)},
        TApplyCase{"PaintOverHalf", TStrokeMode::Paint, Raw(0, 0, 100, 100), Raw(50, 0, 0, 50),
                   Raw(50, 0, 80, 130)},
        TApplyCase{"PaintNothing", TStrokeMode::Paint, Raw(1, 2, 3, 255), 0, Raw(1, 2, 3, 255)},
        TApplyCase{"EraseWhole", TStrokeMode::Erase, Raw(40, 50, 60, 255), Raw(0, 0, 0, 255), 0},
        // The stroke's colour does not count, only its alpha: 255 * 155 / 255 and so on.
        TApplyCase{"ErasePart", TStrokeMode::Erase, Raw(200, 100, 0, 255), Raw(90, 90, 90, 100),
                   Raw(122, 61, 0, 155)},
        TApplyCase{"EraseHalfAgain", TStrokeMode::Erase, Raw(64, 0, 2, 128), Raw(0, 0, 0, 128),
                   Raw(32, 0, 1, 64)},
        TApplyCase{"EraseTransparent", TStrokeMode::Erase, 0, Raw(0, 0, 0, 255), 0}),
    [](const testing::TestParamInfo<TApplyCase>& row) { return std::string(row.param.Name); });

// A hard band painted or erased on a layer of many colours: inside it the colour at alpha 255
// or nothing left, outside it the layer's pixels as they were, and on its edge the layer's
// alpha lowered by exactly the coverage when erasing.
TEST(ApplyStroke, HardBandOnALayer) {
    for (const TStrokeMode mode : {TStrokeMode::Paint, TStrokeMode::Erase}) {
        SCOPED_TRACE(mode == TStrokeMode::Paint ? "paint" : "erase");
        TTileSurface layer(90, 70);
        // Gives nearly every pixel its own colour, so a pixel moved or mixed by mistake shows. 3 *
        // x passes 255 from column 86 on and wraps round in the cast, which does no harm because
        // the pixels are compared with a snapshot and not with the formula.
        for (int y = 0; y < layer.Height(); ++y)
            for (int x = 0; x < layer.Width(); ++x)
                layer.Canvas().SetPixels(x, y, RGB(std::uint8_t(3 * x), std::uint8_t(2 * y), 77));
        // Taken before the stroke is put on; it keeps the old pixels while the layer is changed.
        const auto before = layer.Share();
        TTileSurface stroke(90, 70);
        const TCoverage band = TCoverage::Segment({10, 50}, {75, 12}, 13, 100, stroke.BoundsRect());
        DrawCoverage(stroke, band, RGB(250, 40, 9));
        // The layer is opaque everywhere, so each covered pixel changes in both modes and the
        // changed rectangle is the whole of the band's bounds.
        EXPECT_EQ(ApplyStroke(layer, stroke, layer.BoundsRect(), mode), band.Bounds());
        for (int y = 0; y < layer.Height(); ++y)
            for (int x = 0; x < layer.Width(); ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const int a = band.At(x, y);
                const std::uint32_t was = RawAt(*before, x, y);
                const std::uint32_t now = RawAt(layer, x, y);
                // The order matters: untouched pixels are settled first for both modes, then
                // wholly painted ones. What reaches the last branch is a partly painted pixel, and
                // paint over an opaque layer leaves it opaque: a + (255 - a) = 255.
                if (a == 0) {
                    ASSERT_EQ(now, was);
                } else if (mode == TStrokeMode::Paint && a == 255) {
                    ASSERT_EQ(now, Raw(9, 40, 250, 255));
                } else if (mode == TStrokeMode::Erase) {
                    ASSERT_EQ(int(now >> 24), 255 - a);
                } else {
                    ASSERT_EQ(now >> 24, 255u);
                }
            }
    }
}

// Only the tiles under the stroke are written: the others stay shared with a snapshot, and
// an erase over blank tiles makes none.
TEST(ApplyStroke, WritesOnlyTheTilesItChanges) {
    TTileSurface layer(200, 140);
    layer.Canvas().Brush.SetColor(RGB(10, 200, 30));
    layer.Canvas().FillRect({0, 0, 200, 64});
    TTileSurface stroke(200, 140);
    // Width 11 around 100.5 and 40.5 covers columns 95 to 105 and rows 35 to 45, which the loop
    // below expects to lie wholly in the tile at column 1, row 0.
    const TCoverage dab = TCoverage::Dab({100, 40}, 11, 100, stroke.BoundsRect());
    DrawCoverage(stroke, dab, RGB(250, 0, 0));
    // Must come after the fill and before the stroke, so that a tile no longer shared is one that
    // ApplyStroke wrote.
    const auto before = layer.Share();
    EXPECT_EQ(ApplyStroke(layer, stroke, layer.BoundsRect(), TStrokeMode::Paint), dab.Bounds());
    for (int row = 0; row < layer.Rows(); ++row)
        for (int column = 0; column < layer.Columns(); ++column)
            EXPECT_EQ(layer.SharesTile(*before, column, row), column != 1 || row != 0)
                << "tile " << column << ", " << row;
    EXPECT_EQ(RawAt(layer, 100, 40), Raw(0, 0, 250, 255));
    TTileSurface empty(200, 140);
    EXPECT_TRUE(ApplyStroke(empty, stroke, empty.BoundsRect(), TStrokeMode::Erase).IsEmpty());
    EXPECT_EQ(empty.TileCount(), 0u);
    // Only area is put on.
    const auto again = layer.Share();
    // The area ends before column 90 and the dab starts at column 95, so they do not meet although
    // they lie over the same tile. That tile must not be copied just for being looked at.
    EXPECT_TRUE(ApplyStroke(layer, stroke, {0, 0, 90, 140}, TStrokeMode::Erase).IsEmpty());
    EXPECT_TRUE(layer.SharesTile(*again, 1, 0));
}

// Out of memory part way leaves the pixels as they were: the tiles are the surface's own
// before any pixel changes.
TEST(ApplyStroke, OutOfMemoryLeavesTheTargetAsItWas) {
    TTileSurface layer(200, 140);
    layer.Canvas().Brush.SetColor(RGB(10, 200, 30));
    layer.Canvas().FillRect(layer.BoundsRect());
    TTileSurface stroke(200, 140);
    // Across four tiles.
    const TCoverage band = TCoverage::Segment({20, 60}, {180, 70}, 9, 60, stroke.BoundsRect());
    DrawCoverage(stroke, band, RGB(0, 0, 255));
    const auto strokeBefore = stroke.Share();
    // The snapshot is more than the value to compare with: while it shares the layer's tiles, a
    // write must first make its own copies, and those are the allocations that can fail. The
    // stroke's snapshot does the same for the draw further down.
    const auto snapshot = layer.Share();
    // Names the first pixel that differs. It walks the size of a only, so both surfaces must have
    // the same size.
    const auto same = [](const TTileSurface& a, const TTileSurface& b) {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (RawAt(a, x, y) != RawAt(b, x, y))
                    return testing::AssertionFailure() << "pixel " << x << ", " << y;
        return testing::AssertionSuccess();
    };
    for (const TStrokeMode mode : {TStrokeMode::Paint, TStrokeMode::Erase}) {
        // A new fault for each mode, gone at the end of the pass. The erase starts from the same
        // pixels as the paint did, because the failed paint must have left them alone.
        const TOutOfMemoryFault fault(3);
        EXPECT_THROW(ApplyStroke(layer, stroke, layer.BoundsRect(), mode), EOutOfMemory);
        EXPECT_TRUE(same(layer, *snapshot));
    }
    {
        // The new band runs about 20 rows below the one already drawn. Drawing the old band again
        // would change nothing, since the larger alpha is kept, so only fresh pixels can show a
        // half-finished draw.
        const TOutOfMemoryFault fault(2);
        EXPECT_THROW(
            DrawCoverage(stroke,
                         TCoverage::Segment({20, 80}, {180, 90}, 9, 100, stroke.BoundsRect()),
                         RGB(0, 0, 255)),
            EOutOfMemory);
        EXPECT_TRUE(same(stroke, *strokeBefore));
    }
    // With no fault in scope the same erase goes through, so the failures left the layer usable.
    // At column 100 the band's axis is at row 60 + 80 * 10 / 160 = 65, in its hard part, so
    // nothing is left there; row 10 is far outside the band.
    ApplyStroke(layer, stroke, layer.BoundsRect(), TStrokeMode::Erase);
    EXPECT_EQ(RawAt(layer, 100, 65) >> 24, 0u);
    EXPECT_EQ(RawAt(layer, 100, 10), RawAt(*snapshot, 100, 10));
}

} // namespace
