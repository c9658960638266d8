/*
 * Turns the text of a replay script into a list of commands, or into the number and text of its
 * first bad line. parse_replay_script takes one line at a time, splits off the verb and checks the
 * argument by that verb's own rule, with the small helpers above it judging points and names. It
 * checks form alone: whether a named control exists is found out when the script is played.
 */
#include "tools/replay_script.h"

#include <cctype>
#include <charconv>

namespace skarvel::tool {

namespace {

// The carriage return is dropped at the end alone, which lets scripts with CRLF line ends work.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole text must be a number that fits an int: "12x", "+5" and an overflowing value fail,
// while "-5" passes.
bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::optional<Point> parse_point(std::string_view s) {
    auto comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    Point p;
    if (!parse_int(s.substr(0, comma), p.x) || !parse_int(s.substr(comma + 1), p.y)) return std::nullopt;
    return p;
}

// The cast is needed because isalnum is undefined for negative char values, which bytes above 127
// can be.
bool is_name(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

ScriptParse parse_replay_script(std::string_view text) {
    ScriptParse result;
    std::size_t number = 0;
    // The test on number lets an empty script in once, to leave by the break below. A final
    // newline adds no further line.
    while (!text.empty() || number == 0) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') {
            if (text.empty()) break;
            continue;
        }
        auto space = line.find_first_of(" \t");
        std::string_view verb = line.substr(0, space);
        std::string_view arg = space == std::string_view::npos ? std::string_view{} : trim(line.substr(space));
        ScriptCommand command;
        command.line = number;
        bool ok = false;
        if (verb == "dump") {
            command.verb = ScriptVerb::dump;
            ok = arg.empty();
        } else if (verb == "click" || verb == "move") {
            command.verb = verb == "click" ? ScriptVerb::click : ScriptVerb::move;
            // A point is tried first, then a name. "click 10,20" sets the point; "click 10, 20"
            // fails as both, because of the space, and is a bad line.
            if (auto p = parse_point(arg)) {
                command.point = p;
                ok = true;
            } else {
                command.target = std::string(arg);
                ok = is_name(arg);
            }
        } else if (verb == "key") {
            command.verb = ScriptVerb::key;
            command.target = std::string(arg);
            ok = arg == "Return" || arg == "space" || arg == "Tab" || arg == "Shift+Tab" || arg == "Escape" || arg == "Left" || arg == "Right" ||
                 arg == "Up" || arg == "Down" || arg == "Home" || arg == "End" ||
                 (arg.size() == 5 && arg.compare(0, 4, "Alt+") == 0 && arg[4] >= '1' && arg[4] <= '5');
        } else if (verb == "close") {
            command.verb = ScriptVerb::close;
            command.target = std::string(arg);
            ok = arg == "pic" || arg == "main";
        }
        if (!ok) {
            result.bad_line = number;
            // The line is reported as written, with its indentation, less a trailing carriage
            // return.
            result.bad_text = std::string(raw.substr(0, raw.size() - (raw.ends_with('\r') ? 1 : 0)));
            return result;
        }
        result.commands.push_back(std::move(command));
        if (text.empty()) break;
    }
    return result;
}

}  // namespace skarvel::tool
