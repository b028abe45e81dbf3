/*
 * Translates blend modes to and from their file names and display words through one constant
 * table, indexed directly by mode and searched linearly by name.
 */
#include "platform/BlendMode.h"

#include <array>

namespace {

struct TModeNames {
    std::string_view Name;
    const char* Display;
};

// Indexed by TBlendMode.
constexpr std::array<TModeNames, BlendModeCount> Names{{
    {"svg:src-over", "Normal"},
    {"svg:multiply", "Multiply"},
    {"svg:screen", "Screen"},
    {"svg:overlay", "Overlay"},
    {"svg:darken", "Darken"},
    {"svg:lighten", "Lighten"},
    {"svg:color-dodge", "Color Dodge"},
    {"svg:color-burn", "Color Burn"},
    {"svg:hard-light", "Hard Light"},
    {"svg:soft-light", "Soft Light"},
    {"svg:difference", "Difference"},
    {"svg:exclusion", "Exclusion"},
    {"svg:hue", "Hue"},
    {"svg:saturation", "Saturation"},
    {"svg:color", "Color"},
    {"svg:luminosity", "Luminosity"},
    {"svg:plus", "Addition"},
}};

// Its length is cut from each table name unchecked, so every entry must begin with it. An entry
// left out at the table's end would have an empty name, on which substr throws.
constexpr std::string_view Prefix = "svg:";

} // namespace

std::string_view BlendModeName(TBlendMode mode) {
    return Names[std::size_t(mode)].Name;
}

std::optional<TBlendMode> BlendModeFromName(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i) {
        const std::string_view full = Names[i].Name;
        // Matching is exact, case included: "svg:multiply" and "multiply" both give Multiply.
        if (name == full || name == full.substr(Prefix.size()))
            return TBlendMode(i);
    }
    return std::nullopt;
}

const char* BlendModeDisplayName(TBlendMode mode) {
    return Names[std::size_t(mode)].Display;
}
