// Subcommands that are not built yet answer plainly instead of pretending.
#include <cstdio>

#include "tools/commands.h"

namespace skarvel::tool {

int check(int, char**) {
    std::fputs("skarvel-tool check: not available in this build yet\n", stderr);
    return 2;
}

int new_collection(int, char**) {
    std::fputs("skarvel-tool new: not available in this build yet\n", stderr);
    return 2;
}

}  // namespace skarvel::tool
