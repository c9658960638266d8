/*
 * Answers every name with an empty view, so window_icon returns an empty Pixmap.
 */
#include "assets/assets.h"

namespace skarvel {
std::string_view stored_asset(std::string_view) { return {}; }
}  // namespace skarvel
