#pragma once
// TBlendMode: how a layer's pixels mix with what lies under it, one for each of OpenRaster's
// composite-op values, with the names files use and the words the window shows.

#include <optional>
#include <string_view>

// In the order the window lists them; Normal is plain source-over.
enum class TBlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Plus,
};

inline constexpr int BlendModeCount = int(TBlendMode::Plus) + 1;

// The composite-op name a file holds for mode, with its "svg:" prefix ("svg:src-over").
std::string_view BlendModeName(TBlendMode mode);

// The mode a composite-op name stands for, written with or without the "svg:" prefix;
// nothing for a name that is none of them.
std::optional<TBlendMode> BlendModeFromName(std::string_view name);

// The mode's name in plain English words ("Color Dodge"), the key the window translates.
const char* BlendModeDisplayName(TBlendMode mode);
