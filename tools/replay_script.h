// The replay script: one command a line; blank lines and # comments skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/geometry.h"

namespace skarvel::tool {

enum class ScriptVerb { click, move, key, close, dump };

struct ScriptCommand {
    ScriptVerb verb = ScriptVerb::dump;
    std::string target;          // control name, key name or window ("pic", "main")
    std::optional<Point> point;  // X,Y in the browser's client coordinates
    std::size_t line = 0;
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::size_t bad_line = 0;  // first line not understood (1-based), 0 when all are good
    std::string bad_text;
};

ScriptParse parse_replay_script(std::string_view text);

}  // namespace skarvel::tool
