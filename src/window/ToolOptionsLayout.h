#pragma once
// Where the tool options go in the window's layout, in the layout's pixels: the strip right
// below the last tool button (272 + 22), anchored to the top like the column, and the second
// colour's swatch right above the drawing colour's (Top 347), anchored to the bottom like it.

#include <QRect>

namespace ToolOptionsLayout {

inline constexpr QRect Strip(8, 298, 64, 22);
inline constexpr QRect SecondSwatch(8, 324, 64, 20);

} // namespace ToolOptionsLayout
