// How many pixels a window unit takes on this screen: 1 on an ordinary
// screen, 2 or 3 on a HiDPI one. Everything the program lays out stays in
// window units; the backend and the painter multiply.
#pragma once

#include <optional>
#include <string_view>

#include "toolkit/geometry.h"

namespace skarvel::display_scale {

// The largest factor the program draws at.
inline constexpr int largest = 3;

// SKARVEL_SCALE as the user set it: a whole number from 1 to `largest`;
// anything else is no choice at all.
std::optional<int> forced(const char* value);

// Xft.dpi from the X resource database's text (what xrdb loaded), if set.
std::optional<double> xft_dpi(std::string_view resources);

// The factor for a screen of `dpi` dots per inch against the usual 96:
// 1.5 and above rounds up, so 144 dpi is drawn twice as large.
int for_dpi(double dpi);

// The largest factor up to `scale` at which a window of `window` units
// still fits in `room` pixels (at least 1).
int fitting(int scale, Size window, Size room);

}  // namespace skarvel::display_scale
