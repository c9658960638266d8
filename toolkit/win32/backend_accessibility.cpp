// Windows: no accessibility bridge yet; the program runs without one.
#include "toolkit/accessible.h"

namespace skarvel {

std::unique_ptr<AccessibilityBridge> make_accessibility_bridge(Application&) { return nullptr; }

}  // namespace skarvel
