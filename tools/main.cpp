// skarvel-tool: the companion command for collection authors and tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/native/native_files.h"
#include "catalogue/native/native_system.h"

#include "tools/commands.h"

namespace {

// Turns the command line into one call to a subcommand and passes that call's result on as the
// exit status. main first rebuilds argc and argv from converted strings, so every subcommand gets
// its arguments in that form, without the tool's name and its own.
constexpr const char* usage_text =
    "usage: skarvel-tool lookup FILE SECTION KEY CAPACITY\n"
    "       skarvel-tool replay [--home DIR] [--png FILE] [--stats] SCRIPT\n"
    "       skarvel-tool check DIR\n"
    "       skarvel-tool new DIR\n"
    "       skarvel-tool add DIR CATEGORY KEY=VALUE... [--screenshot FILE] [--picture FILE] [--installer FILE] "
    "[--slot N]\n"
    "       skarvel-tool export DIR TABLE.csv\n"
    "       skarvel-tool import DIR TABLE.csv\n"
    "       skarvel-tool fix DIR [--write]\n"
    "       skarvel-tool sheet DIR OUT.png\n"
    "       skarvel-tool image [--go-on] DIR OUT.iso\n"
    "       skarvel-tool --help\n";

int usage() {
    std::fputs(usage_text, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The output is compared byte for byte with the Linux tool's: no CR
    // before each line end.
    skarvel::native::binary_standard_streams();
    // The arguments as UTF-8 on Windows, never through the ANSI code page.
    std::vector<std::string> args = skarvel::native::arguments(argc, argv);
    // These pointers lead into the strings args holds, so args must stay unchanged from here on
    // and outlive the subcommand's run.
    std::vector<char*> arg_pointers;
    for (std::string& arg : args) arg_pointers.push_back(arg.data());
    // Keeps the rule that argv[argc] is null; argc is taken from args, so it does not count this
    // entry.
    arg_pointers.push_back(nullptr);
    argc = int(args.size());
    argv = arg_pointers.data();
    if (argc < 2) return usage();
    const char* command = argv[1];
    // Asked for, the usage is the answer: on stdout, and no failure.
    if (argc == 2 && (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    // For new DIR, argc 3 becomes 1 and argv[0] is DIR. With nothing after the command, argc is 0
    // and argv[0] is the closing null pointer, so a subcommand must look at argc first.
    if (std::strcmp(command, "lookup") == 0) return skarvel::tool::lookup(argc - 2, argv + 2);
    if (std::strcmp(command, "replay") == 0) return skarvel::tool::replay(argc - 2, argv + 2);
    if (std::strcmp(command, "check") == 0) return skarvel::tool::check(argc - 2, argv + 2);
    if (std::strcmp(command, "new") == 0) return skarvel::tool::new_collection(argc - 2, argv + 2);
    // A status here ends the run for a command this system's tool does not make; nullopt lets the
    // comparisons below go on.
    if (const std::optional<int> status = skarvel::tool::not_made_here(command)) return *status;
    if (std::strcmp(command, "sheet") == 0) return skarvel::tool::sheet(argc - 2, argv + 2);
    if (std::strcmp(command, "image") == 0) return skarvel::tool::image(argc - 2, argv + 2);
    if (std::strcmp(command, "add") == 0) return skarvel::tool::add(argc - 2, argv + 2);
    if (std::strcmp(command, "export") == 0) return skarvel::tool::export_table(argc - 2, argv + 2);
    if (std::strcmp(command, "import") == 0) return skarvel::tool::import_table(argc - 2, argv + 2);
    if (std::strcmp(command, "fix") == 0) return skarvel::tool::fix(argc - 2, argv + 2);
    return usage();
}
