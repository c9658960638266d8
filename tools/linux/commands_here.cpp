// The Linux tool makes every command.
#include "tools/commands.h"

namespace skarvel::tool {

std::optional<int> not_made_here(const char*) { return std::nullopt; }

}  // namespace skarvel::tool
