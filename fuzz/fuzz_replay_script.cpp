// The replay script reader on hostile text: it must answer with commands or
// the first line it does not understand, and never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/replay_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const skarvel::tool::ScriptParse parsed = skarvel::tool::parse_replay_script(text);
    if (parsed.bad_line != 0 && !parsed.commands.empty() && parsed.commands.back().line >= parsed.bad_line)
        __builtin_trap();
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (parsed.bad_line > lines) __builtin_trap();
    std::size_t previous = 0;
    for (const auto& command : parsed.commands) {
        // Lines are numbered from 1, in order, and never past the text's lines.
        if (command.line <= previous || command.line > lines) __builtin_trap();
        previous = command.line;
    }
    return 0;
}
