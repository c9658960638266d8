// skarvel-tool: the companion command for collection authors and tests.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

int usage() {
    std::fputs(
        "usage: skarvel-tool lookup FILE SECTION KEY CAPACITY\n"
        "       skarvel-tool replay [--home DIR] [--png FILE] [--stats] SCRIPT\n"
        "       skarvel-tool check DIR\n"
        "       skarvel-tool new DIR\n"
        "       skarvel-tool sheet DIR OUT.png\n"
        "       skarvel-tool image [--go-on] DIR OUT.iso\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* command = argv[1];
    if (std::strcmp(command, "lookup") == 0) return skarvel::tool::lookup(argc - 2, argv + 2);
    if (std::strcmp(command, "replay") == 0) return skarvel::tool::replay(argc - 2, argv + 2);
    if (std::strcmp(command, "check") == 0) return skarvel::tool::check(argc - 2, argv + 2);
    if (std::strcmp(command, "new") == 0) return skarvel::tool::new_collection(argc - 2, argv + 2);
    if (std::strcmp(command, "sheet") == 0) return skarvel::tool::sheet(argc - 2, argv + 2);
    if (std::strcmp(command, "image") == 0) return skarvel::tool::image(argc - 2, argv + 2);
    return usage();
}
