// The blend rows against the compositing formulas worked out in doubles on un-premultiplied
// colours, pixel pairs of every kind of alpha in every mode and at several opacities; the
// identities the compositor leans on, exactly; and the plain path's bytes against the
// vector path's. Then the modes' file names and the words the window shows.

#include "platform/BlendRows.h"
#include "platform/BlendMode.h"
#include "platform/BlitRows.h"
#include "platform/PixelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A premultiplied pixel as its stored bytes: blue, green, red, alpha.
using TPixel = std::array<std::uint8_t, 4>;
using TRgb = std::array<double, 3>;

std::vector<TBlendMode> AllModes() {
    std::vector<TBlendMode> modes;
    for (int i = 0; i < BlendModeCount; ++i)
        modes.push_back(TBlendMode(i));
    return modes;
}

std::string Trace(TBlendMode mode, int opacity) {
    return std::string(BlendModeName(mode)) + " at opacity " + std::to_string(opacity);
}

double Lum(const TRgb& c) {
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

double Sat(const TRgb& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

TRgb ClipColor(TRgb c) {
    const double l = Lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    if (n < 0)
        for (double& v : c)
            v = l + (v - l) * l / (l - n);
    if (x > 1)
        for (double& v : c)
            v = l + (v - l) * (1 - l) / (x - l);
    return c;
}

TRgb SetLum(TRgb c, double l) {
    const double d = l - Lum(c);
    for (double& v : c)
        v += d;
    return ClipColor(c);
}

TRgb SetSat(TRgb c, double s) {
    std::array<double*, 3> order{&c[0], &c[1], &c[2]};
    std::sort(order.begin(), order.end(), [](double* a, double* b) { return *a < *b; });
    double& low = *order[0];
    double& middle = *order[1];
    double& high = *order[2];
    if (high > low) {
        middle = (middle - low) * s / (high - low);
        high = s;
    } else {
        middle = high = 0;
    }
    low = 0;
    return c;
}

double SeparableBlend(TBlendMode mode, double cb, double cs) {
    switch (mode) {
    case TBlendMode::Normal:
        return cs;
    case TBlendMode::Multiply:
        return cb * cs;
    case TBlendMode::Screen:
        return cb + cs - cb * cs;
    case TBlendMode::Overlay:
        return SeparableBlend(TBlendMode::HardLight, cs, cb);
    case TBlendMode::Darken:
        return std::min(cb, cs);
    case TBlendMode::Lighten:
        return std::max(cb, cs);
    case TBlendMode::ColorDodge:
        return cb == 0 ? 0 : cs == 1 ? 1 : std::min(1.0, cb / (1 - cs));
    case TBlendMode::ColorBurn:
        return cb == 1 ? 1 : cs == 0 ? 0 : 1 - std::min(1.0, (1 - cb) / cs);
    case TBlendMode::HardLight:
        return cs <= 0.5 ? cb * 2 * cs : SeparableBlend(TBlendMode::Screen, cb, 2 * cs - 1);
    case TBlendMode::SoftLight: {
        if (cs <= 0.5)
            return cb - (1 - 2 * cs) * cb * (1 - cb);
        const double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
        return cb + (2 * cs - 1) * (d - cb);
    }
    case TBlendMode::Difference:
        return std::abs(cb - cs);
    default:
        return cb + cs - 2 * cb * cs;
    }
}

TRgb Blend(TBlendMode mode, const TRgb& cb, const TRgb& cs) {
    switch (mode) {
    case TBlendMode::Hue:
        return SetLum(SetSat(cs, Sat(cb)), Lum(cb));
    case TBlendMode::Saturation:
        return SetLum(SetSat(cb, Sat(cs)), Lum(cb));
    case TBlendMode::Color:
        return SetLum(cs, Lum(cb));
    case TBlendMode::Luminosity:
        return SetLum(cb, Lum(cs));
    default:
        return {SeparableBlend(mode, cb[0], cs[0]), SeparableBlend(mode, cb[1], cs[1]),
                SeparableBlend(mode, cb[2], cs[2])};
    }
}

// The source's bytes as opacity leaves them: each scaled and rounded, as a mask does.
TPixel Faded(const TPixel& p, int opacity) {
    TPixel out{};
    for (int k = 0; k < 4; ++k)
        out[std::size_t(k)] = std::uint8_t(std::lround(p[std::size_t(k)] * opacity / 255.0));
    return out;
}

// The composite of s over d in bytes 0 .. 255 (blue, green, red, alpha), not rounded.
std::array<double, 4> Reference(TBlendMode mode, const TPixel& d, const TPixel& source,
                                int opacity) {
    const TPixel s = Faded(source, opacity);
    const double as = s[3] / 255.0;
    const double ab = d[3] / 255.0;
    if (mode == TBlendMode::Plus) {
        std::array<double, 4> out{};
        for (int k = 0; k < 4; ++k)
            out[std::size_t(k)] = std::min(255.0, double(s[std::size_t(k)] + d[std::size_t(k)]));
        return out;
    }
    // Red, green, blue, un-premultiplied.
    TRgb cs{}, cb{};
    for (int k = 0; k < 3; ++k) {
        cs[std::size_t(k)] = as > 0 ? s[std::size_t(2 - k)] / 255.0 / as : 0;
        cb[std::size_t(k)] = ab > 0 ? d[std::size_t(2 - k)] / 255.0 / ab : 0;
    }
    const TRgb mixed = Blend(mode, cb, cs);
    std::array<double, 4> out{};
    for (int k = 0; k < 3; ++k) {
        const double sc = s[std::size_t(2 - k)] / 255.0;
        const double dc = d[std::size_t(2 - k)] / 255.0;
        out[std::size_t(2 - k)] =
            255 * (sc * (1 - ab) + dc * (1 - as) + as * ab * mixed[std::size_t(k)]);
    }
    out[3] = 255 * (as + ab * (1 - as));
    return out;
}

TPixel Premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const auto scale = [a](std::uint8_t c) { return std::uint8_t(std::lround(c * a / 255.0)); };
    return {scale(b), scale(g), scale(r), a};
}

// Pixels of the kinds that mark the formulas' edges: transparent, black and white, grey of
// one half, colours whose channels lie on either side of each mode's turning points, and
// alphas of 1, partial and 254.
std::vector<TPixel> EdgePixels() {
    return {
        {0, 0, 0, 0},
        Premultiplied(0, 0, 0, 255),
        Premultiplied(255, 255, 255, 255),
        Premultiplied(128, 128, 128, 255),
        Premultiplied(250, 120, 30, 255),
        Premultiplied(10, 200, 90, 255),
        Premultiplied(64, 63, 190, 255),
        Premultiplied(255, 255, 255, 128),
        Premultiplied(0, 0, 0, 100),
        Premultiplied(200, 40, 160, 90),
        Premultiplied(255, 0, 128, 1),
        Premultiplied(33, 222, 77, 254),
        Premultiplied(240, 250, 5, 170),
    };
}

// count pixels of valid premultiplied colour (no channel above alpha) from seed, one in
// eight transparent and one in eight opaque.
std::vector<TPixel> RandomPixels(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<TPixel> pixels(count);
    for (TPixel& p : pixels) {
        const unsigned kind = random() % 8;
        const std::uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : std::uint8_t(random() % 256);
        for (int k = 0; k < 3; ++k)
            p[std::size_t(k)] = std::uint8_t(random() % (unsigned(a) + 1));
        p[3] = a;
    }
    return pixels;
}

std::vector<std::uint8_t> Bytes(const std::vector<TPixel>& pixels) {
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    if (!bytes.empty())
        std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}

TPixel PixelAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
    TPixel p{};
    std::memcpy(p.data(), bytes.data() + 4 * i, 4);
    return p;
}

std::string Describe(const TPixel& p) {
    return "(b " + std::to_string(p[0]) + ", g " + std::to_string(p[1]) + ", r " +
           std::to_string(p[2]) + ", a " + std::to_string(p[3]) + ")";
}

// Where two rows of pixels first differ, or nothing when they are the same.
std::string FirstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& expected) {
    for (std::size_t i = 0; i * 4 < got.size(); ++i)
        if (PixelAt(got, i) != PixelAt(expected, i))
            return "pixel " + std::to_string(i) + " is " + Describe(PixelAt(got, i)) + ", not " +
                   Describe(PixelAt(expected, i));
    return {};
}

constexpr std::array<int, 4> Opacities{255, 128, 77, 1};

// Pairs of every edge pixel over every edge pixel, then random pairs, laid out as one row
// so that both the vector steps and the tail compose them.
struct TPairs {
    std::vector<TPixel> Under, Over;
};

TPairs Pairs() {
    TPairs pairs;
    for (const TPixel& under : EdgePixels())
        for (const TPixel& over : EdgePixels()) {
            pairs.Under.push_back(under);
            pairs.Over.push_back(over);
        }
    const std::vector<TPixel> under = RandomPixels(3001, 38);
    const std::vector<TPixel> over = RandomPixels(3001, 83);
    pairs.Under.insert(pairs.Under.end(), under.begin(), under.end());
    pairs.Over.insert(pairs.Over.end(), over.begin(), over.end());
    return pairs;
}

class BlendRowsTest : public ::testing::TestWithParam<TBlendMode> {};

TEST_P(BlendRowsTest, FollowsTheFormulasWithinOne) {
    const TBlendMode mode = GetParam();
    const TPairs pairs = Pairs();
    const std::vector<std::uint8_t> source = Bytes(pairs.Over);
    for (const int opacity : Opacities) {
        SCOPED_TRACE(Trace(mode, opacity));
        std::vector<std::uint8_t> target = Bytes(pairs.Under);
        BlendRow(mode, target.data(), source.data(), int(pairs.Under.size()), opacity);
        int failures = 0;
        for (std::size_t i = 0; i < pairs.Under.size() && failures < 5; ++i) {
            const std::array<double, 4> expected =
                Reference(mode, pairs.Under[i], pairs.Over[i], opacity);
            const TPixel got = PixelAt(target, i);
            for (std::size_t k = 0; k < 4; ++k)
                if (std::abs(got[k] - expected[k]) > 1.0) {
                    ADD_FAILURE() << Describe(pairs.Over[i]) << " over " << Describe(pairs.Under[i])
                                  << ": channel " << k << " is " << int(got[k])
                                  << ", the formula gives " << expected[k];
                    ++failures;
                }
        }
    }
}

// Every mode leaves the destination exactly where the source, opacity applied, is
// transparent, and gives the source exactly where the destination is.
TEST_P(BlendRowsTest, TransparentPixelsAreExact) {
    const TBlendMode mode = GetParam();
    const std::vector<TPixel> some = RandomPixels(203, 5);
    for (const int opacity : {255, 100}) {
        SCOPED_TRACE(Trace(mode, opacity));
        std::vector<TPixel> clear(some.size(), TPixel{0, 0, 0, 0});
        // Alpha 1 at opacity 100 rounds to 0: such a source pixel is transparent too.
        if (opacity == 100)
            for (std::size_t i = 0; i < clear.size(); i += 3)
                clear[i] = {1, 0, 1, 1};
        std::vector<std::uint8_t> target = Bytes(some);
        BlendRow(mode, target.data(), Bytes(clear).data(), int(some.size()), opacity);
        EXPECT_EQ(FirstDifference(target, Bytes(some)), "") << "under a transparent source";

        std::vector<std::uint8_t> empty(some.size() * 4, 0);
        BlendRow(mode, empty.data(), Bytes(some).data(), int(some.size()), opacity);
        for (std::size_t i = 0; i < some.size(); ++i)
            ASSERT_EQ(PixelAt(empty, i), Faded(some[i], opacity))
                << "pixel " << i << " over a transparent destination";
    }
}

// The plain path gives the vector path's bytes, for rows of every length around the vector
// step and for any bytes, premultiplied or not.
TEST_P(BlendRowsTest, PlainPathGivesTheVectorBytes) {
    const TBlendMode mode = GetParam();
    std::mt19937 random(17 + unsigned(mode));
    for (const int count : {0, 1, 7, 8, 9, 15, 16, 17, 64, 203}) {
        std::vector<TPixel> loose(static_cast<std::size_t>(count));
        for (TPixel& p : loose)
            for (std::uint8_t& byte : p)
                byte = std::uint8_t(random() % 4 == 0 ? (random() % 2) * 255 : random() % 256);
        const std::vector<TPixel> valid = RandomPixels(std::size_t(count), unsigned(count));
        for (const int opacity : Opacities) {
            SCOPED_TRACE(Trace(mode, opacity) + ", " + std::to_string(count) + " pixels");
            for (const bool premultiplied : {true, false}) {
                const std::vector<TPixel>& over = premultiplied ? valid : loose;
                const std::vector<TPixel>& under = premultiplied ? loose : valid;
                std::vector<std::uint8_t> vector = Bytes(under);
                std::vector<std::uint8_t> plain = Bytes(under);
                BlendRow(mode, vector.data(), Bytes(over).data(), count, opacity);
                const bool was = SetBlendRowVectors(false);
                BlendRow(mode, plain.data(), Bytes(over).data(), count, opacity);
                SetBlendRowVectors(was);
                EXPECT_EQ(FirstDifference(plain, vector), "");
            }
        }
    }
}

// The mode's display words without their spaces, as a test name.
std::string ModeTestName(const ::testing::TestParamInfo<TBlendMode>& info) {
    std::string name = BlendModeDisplayName(info.param);
    std::erase(name, ' ');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Modes, BlendRowsTest, ::testing::ValuesIn(AllModes()), ModeTestName);

} // namespace

// Normal mode over an opaque destination with sources of alpha 0 and 255 only gives what the
// layer composite has given such pixels so far, a copy that leaves out transparent pixels:
// the exact source or destination word, in runs that fill whole vector steps and mixed.
TEST(BlendRowNormal, OpaqueAndClearSourcesGiveExactWords) {
    std::mt19937 random(3);
    for (const bool vectors : {true, false}) {
        const bool was = SetBlendRowVectors(vectors);
        for (const int count : {1, 8, 24, 203}) {
            std::vector<TPixel> under(static_cast<std::size_t>(count));
            std::vector<TPixel> over(under.size());
            for (std::size_t i = 0; i < under.size(); ++i) {
                under[i] = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()),
                            255};
                // Runs of eight opaque, eight clear, then a mixture.
                const std::size_t run = (i / 8) % 3;
                const bool opaque = run == 0 || (run == 2 && random() % 2 == 0);
                over[i] = opaque ? TPixel{std::uint8_t(random()), std::uint8_t(random()),
                                          std::uint8_t(random()), 255}
                                 : TPixel{0, 0, 0, 0};
            }
            std::vector<std::uint8_t> target = Bytes(under);
            BlendRow(TBlendMode::Normal, target.data(), Bytes(over).data(), count, 255);
            std::vector<std::uint8_t> copied = Bytes(under);
            RowCopier(TKeyMode::Skip, TStoredFormat::Premultiplied32,
                      TStoredFormat::Premultiplied32)(Bytes(over).data(), copied.data(),
                                                      std::size_t(count), KeyPixelWord, 0);
            EXPECT_EQ(FirstDifference(target, copied), "")
                << count << " pixels, vectors " << vectors;
        }
        SetBlendRowVectors(was);
    }
}

// A stack of rows composed at once gives what composing them one by one gives: runs of
// Normal rows shorter and longer than the ones composed together, other modes between them,
// and opacities of 0, in between, full and beyond either end.
TEST(BlendRows, GiveWhatEachRowInTurnGives) {
    std::mt19937 random(29);
    for (const bool vectors : {true, false}) {
        const bool was = SetBlendRowVectors(vectors);
        for (const int count : {1, 9, 64, 203}) {
            for (const int layers : {1, 3, 4, 5, 9, 17, 40}) {
                SCOPED_TRACE(std::to_string(layers) + " rows of " + std::to_string(count) +
                             (vectors ? "" : ", plain"));
                std::vector<std::vector<std::uint8_t>> pixels;
                std::vector<TBlendSource> sources;
                for (int k = 0; k < layers; ++k) {
                    pixels.push_back(Bytes(RandomPixels(std::size_t(count), random())));
                    const int opacities[] = {255, 255, 0, 128, 31, 300, -5};
                    const bool normal = random() % 3 != 0;
                    sources.push_back(
                        {nullptr, opacities[random() % 7],
                         normal ? TBlendMode::Normal : TBlendMode(random() % BlendModeCount)});
                }
                for (int k = 0; k < layers; ++k)
                    sources[std::size_t(k)].Pixels = pixels[std::size_t(k)].data();
                const std::vector<std::uint8_t> under = Bytes(RandomPixels(std::size_t(count), 9));
                std::vector<std::uint8_t> together = under;
                BlendRows(together.data(), sources.data(), layers, count);
                std::vector<std::uint8_t> apart = under;
                for (const TBlendSource& source : sources)
                    BlendRow(source.Mode, apart.data(), source.Pixels, count, source.Opacity);
                EXPECT_EQ(FirstDifference(together, apart), "");
            }
        }
        SetBlendRowVectors(was);
    }
}

TEST(BlendModeNames, ReadBackWithAndWithoutPrefix) {
    for (const TBlendMode mode : AllModes()) {
        const std::string_view name = BlendModeName(mode);
        ASSERT_EQ(name.substr(0, 4), "svg:");
        EXPECT_EQ(BlendModeFromName(name), mode) << name;
        EXPECT_EQ(BlendModeFromName(name.substr(4)), mode) << name;
    }
    EXPECT_EQ(BlendModeName(TBlendMode::Normal), "svg:src-over");
    EXPECT_EQ(BlendModeName(TBlendMode::ColorDodge), "svg:color-dodge");
    EXPECT_EQ(BlendModeName(TBlendMode::Plus), "svg:plus");
    for (const char* unknown : {"", "svg:", "svg:darker-color", "SVG:multiply", "krita:dissolve",
                                " svg:screen", "svg:src-overx", "svgmultiply"})
        EXPECT_EQ(BlendModeFromName(unknown), std::nullopt) << '"' << unknown << '"';
}

TEST(BlendModeNames, DisplayNamesAreDistinctWords) {
    std::vector<std::string> seen;
    for (const TBlendMode mode : AllModes()) {
        const std::string display = BlendModeDisplayName(mode);
        EXPECT_FALSE(display.empty());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), display), 0) << display;
        seen.push_back(display);
    }
    EXPECT_STREQ(BlendModeDisplayName(TBlendMode::Normal), "Normal");
    EXPECT_STREQ(BlendModeDisplayName(TBlendMode::HardLight), "Hard Light");
}
