// What the browser window does to a catalogue text it cannot fit: measured
// with the program's own fonts and caption layout, the code that paints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "browser/definition.h"
#include "toolkit/media.h"

namespace skarvel::tool {

// How the label `row` shows `bytes` (a catalogue value), or nothing when the
// whole text shows. `what` names the text in the message ("the slot title").
std::optional<std::string> fit_problem(TextRenderer& text, const ControlRow& row, std::string_view bytes,
                                       std::string_view what);

}  // namespace skarvel::tool
