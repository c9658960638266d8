// The commands the Windows tool does not make: a sheet and a disc image are
// made where the collection is authored (the image needs xorriso, which
// Windows does not have), and so are the commands that write a collection.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace skarvel::tool {

std::optional<int> not_made_here(const char* command) {
    for (const char* linux_only : {"sheet", "image", "add", "export", "import", "fix"}) {
        if (std::strcmp(command, linux_only) != 0) continue;
        std::fprintf(stderr, "skarvel-tool %s: made by the Linux skarvel-tool only\n", command);
        return 2;
    }
    return std::nullopt;
}

int sheet(int, char**) { return *not_made_here("sheet"); }
int image(int, char**) { return *not_made_here("image"); }
int add(int, char**) { return *not_made_here("add"); }
int export_table(int, char**) { return *not_made_here("export"); }
int import_table(int, char**) { return *not_made_here("import"); }
int fix(int, char**) { return *not_made_here("fix"); }

}  // namespace skarvel::tool
