/*
 * Parses scale settings from text and works out whole-number factors, each function from its
 * arguments alone. What xft_dpi finds is in the unit for_dpi takes, and fitting can then lower a
 * factor to suit the room.
 */
#include "toolkit/sdl/backend_scale.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace skarvel::display_scale {

std::optional<int> forced(const char* value) {
    if (!value || !*value) return std::nullopt;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // Text left over refuses "2x" and "1.5"; strtol clamps an overflow to the limits of long,
    // which the range test refuses.
    if (*end != '\0' || n < 1 || n > largest) return std::nullopt;
    return int(n);
}

std::optional<double> xft_dpi(std::string_view resources) {
    // One resource a line, "name:<blanks>value"; the last setting wins, as
    // in the resource manager.
    std::optional<double> found;
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        // npos + 1 would wrap to 0 and read an unterminated last line forever.
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        if (name != "Xft.dpi" && name != "Xft*dpi" && name != "*dpi") continue;
        // strtod needs a terminating NUL, and without the copy a blank value would read on into
        // the next line.
        const std::string value(line.substr(colon + 1));
        char* after = nullptr;
        const double dpi = std::strtod(value.c_str(), &after);
        // An unusable later setting leaves the earlier one standing.
        if (after != value.c_str() && std::isfinite(dpi) && dpi > 0) found = dpi;
    }
    return found;
}

int for_dpi(double dpi) {
    if (!std::isfinite(dpi) || dpi <= 0) return 1;
    const double factor = std::floor(dpi / 96.0 + 0.5);
    // Clamped while still a double: converting one too big for int is undefined.
    return factor < 1 ? 1 : factor > largest ? largest : int(factor);
}

int fitting(int scale, Size window, Size room) {
    while (scale > 1 && (window.width * scale > room.width || window.height * scale > room.height)) --scale;
    return scale < 1 ? 1 : scale;
}

}  // namespace skarvel::display_scale
