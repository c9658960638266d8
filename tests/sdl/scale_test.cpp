// The scale a screen gets: from the user's SKARVEL_SCALE, from Xft.dpi, and
// never so large that the window leaves the screen.
#include "toolkit/sdl/backend_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace skarvel::display_scale {
namespace {

// The expected values are dpi / 96 rounded to the nearest whole number and held within 1 to 3:
// 143.9 gives 1.499, so 1; 144 gives 1.5, so 2; 600 gives 6.25, so 3. Zero, negative and
// non-finite values give 1, infinity included.
TEST(DisplayScale, FromDotsPerInch) {
    const struct {
        double dpi;
        int expected;
    } cases[] = {{96, 1}, {120, 1}, {143.9, 1}, {144, 2}, {192, 2}, {239, 2}, {240, 3}, {288, 3}, {600, 3},
                 {0, 1}, {-96, 1}, {NAN, 1}, {INFINITY, 1}};
    for (const auto& c : cases) EXPECT_EQ(for_dpi(c.dpi), c.expected) << c.dpi;
}

// The whole string has to be 1, 2 or 3. Out-of-range numbers are refused, not clamped, and a null
// pointer counts as no choice.
TEST(DisplayScale, ForcedByTheUser) {
    const struct {
        const char* value;
        std::optional<int> expected;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"0", std::nullopt}, {"4", std::nullopt}, {"2x", std::nullopt},
                 {"1.5", std::nullopt}, {"", std::nullopt}, {nullptr, std::nullopt}, {"-2", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(forced(c.value), c.expected) << (c.value ? c.value : "(unset)");
}

// The name must match in full, so Xft.dpix is passed over, while blanks around the name and value
// are allowed.
TEST(DisplayScale, XftDpiFromTheResourceDatabase) {
    const struct {
        const char* resources;
        std::optional<double> expected;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144.5\nXft.hinting:\t1\n", 144.5},
        {"Xft.dpi: 96", 96},
        {"  Xft.dpi :120\n", 120},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},  // the last one loaded
        {"", std::nullopt},
        {"Xft.dpi:\tmany\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpix:\t192\nXcursor.size:\t48\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(xft_dpi(c.resources), c.expected) << c.resources;
}

TEST(DisplayScale, TheWindowStaysOnTheScreen) {
    EXPECT_EQ(fitting(2, {800, 432}, {1920, 1080}), 2);
    // At 3 the window would be 2400 wide, over 1920; at 2 it is 1600 x 864, which fits.
    EXPECT_EQ(fitting(3, {800, 432}, {1920, 1080}), 2);
    EXPECT_EQ(fitting(3, {800, 432}, {3840, 2160}), 3);
    EXPECT_EQ(fitting(2, {800, 432}, {1366, 768}), 1);
    // Twice 432 is 864, one pixel too tall, so height alone can lower the scale.
    EXPECT_EQ(fitting(2, {800, 432}, {1600, 863}), 1);
    // 1 is the floor, even where the window is larger than the screen.
    EXPECT_EQ(fitting(1, {800, 432}, {640, 480}), 1);
}

}  // namespace
}  // namespace skarvel::display_scale
