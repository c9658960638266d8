// skarvel-tool image [--go-on] DIR OUT.iso: a disc image of the collection
// made by xorriso. Rock Ridge keeps the executable bits of the program,
// autorun.sh and the installers (a Linux desktop needs them to run them);
// Joliet keeps long names for Windows. The collection is checked first and
// one with errors is refused unless --go-on is given. Exit status 0: the
// image is written; 1: refused or failed; 2: called wrongly.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/profile.h"
#include "catalogue/resolve.h"
#include "catalogue/text.h"
#include "tools/check_collection.h"
#include "tools/check_layout.h"
#include "tools/commands.h"
#include "tools/output_file.h"

extern char** environ;

namespace skarvel::tool {
namespace {

namespace fs = std::filesystem;

int usage(const std::string& why) {
    std::fprintf(stderr, "skarvel-tool image: %s\nusage: skarvel-tool image [--go-on] DIR OUT.iso\n", why.c_str());
    return 2;
}

// A disc's label may hold 32 of A-Z, 0-9 and _; Baltic letters lose their
// marks, anything else becomes _.
std::string volume_label(const std::string& title_utf8) {
    static const char* const kBaltic[][2] = {
        {"ą", "A"}, {"č", "C"}, {"ę", "E"}, {"ė", "E"}, {"į", "I"}, {"š", "S"}, {"ų", "U"}, {"ū", "U"}, {"ž", "Z"},
        {"Ą", "A"}, {"Č", "C"}, {"Ę", "E"}, {"Ė", "E"}, {"Į", "I"}, {"Š", "S"}, {"Ų", "U"}, {"Ū", "U"}, {"Ž", "Z"},
        {"ā", "A"}, {"ē", "E"}, {"ī", "I"}, {"ļ", "L"}, {"ņ", "N"}, {"ķ", "K"}, {"ģ", "G"}, {"õ", "O"}, {"ä", "A"},
        {"ö", "O"}, {"ü", "U"}, {"Ā", "A"}, {"Ē", "E"}, {"Ī", "I"}, {"Ļ", "L"}, {"Ņ", "N"}, {"Ķ", "K"}, {"Ģ", "G"},
        {"Õ", "O"}, {"Ä", "A"}, {"Ö", "O"}, {"Ü", "U"}};
    std::string out;
    for (std::size_t i = 0; i < title_utf8.size() && out.size() < 32;) {
        const unsigned char c = static_cast<unsigned char>(title_utf8[i]);
        if (c < 0x80) {
            const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            const char put = keep ? static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c) : '_';
            if (put != '_' || (!out.empty() && out.back() != '_')) out += put;
            ++i;
            continue;
        }
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const std::string letter = title_utf8.substr(i, len);
        const char* put = "_";
        for (const auto& pair : kBaltic)
            if (letter == pair[0]) put = pair[1];
        if (*put != '_' || (!out.empty() && out.back() != '_')) out += put;
        i += len;
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "SKARVEL" : out;
}

std::string collection_title(const fs::path& root) {
    const auto file = resolve_path("data\\" + std::string(shape::title_file), root);
    if (!file) return "";
    const auto title = read_profile_string(*file, shape::title_section, shape::title_key, shape::title_capacity);
    return title.value.size() > 2 ? decode_for_display(title.value) : "";
}

// xorriso as a program with its arguments, never through a shell; its own
// messages go to our standard error.
int run_xorriso(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "xorriso", nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        if (spawned == ENOENT)
            std::fprintf(stderr, "skarvel-tool image: xorriso is not installed (Debian: apt install xorriso)\n");
        else
            std::fprintf(stderr, "skarvel-tool image: cannot start xorriso: %s\n", std::strerror(spawned));
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int image(int argc, char** argv) {
    bool go_on = false;
    std::vector<std::string> names;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--go-on") go_on = true;
        else if (arg.size() > 1 && arg[0] == '-') return usage("unknown option " + arg);
        else names.push_back(arg);
    }
    if (names.size() != 2) return usage("give the collection's folder and the image to write");
    const std::string& dir = names[0];
    const std::string& out = names[1];
    if (const auto why = not_a_collection(dir)) return usage(*why);
    const fs::path root = fs::absolute(dir).lexically_normal();

    std::string problem;
    auto output = OutputFile::claim(out, problem, root);
    if (!output) {
        std::fprintf(stderr, "skarvel-tool image: %s\n", problem.c_str());
        return 1;
    }

    CheckReport report;
    try {
        report = check_collection(root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool image: %s\n", e.what());
        return 1;
    }
    std::size_t errors = 0;
    for (const Problem& p : report.problems) {
        std::printf("%s\n", format_problem(p).c_str());
        if (!p.warning) ++errors;
    }
    if (errors > 0 && !go_on) {
        std::fprintf(stderr,
                     "skarvel-tool image: the check found %zu error%s (above); mend %s, or give --go-on to make "
                     "the image all the same\n",
                     errors, errors == 1 ? "" : "s", errors == 1 ? "it" : "them");
        return 1;
    }

    const std::string label = volume_label(collection_title(root));
    // -r: Rock Ridge with files readable by all and owned by root, executable
    // bits kept; -J -joliet-long: names of up to 103 characters on Windows.
    const int status = run_xorriso({"xorriso", "-as", "mkisofs", "-quiet", "-r", "-J", "-joliet-long", "-V", label,
                                    "-o", output->temporary(), root.string()});
    if (status != 0) {
        if (status > 0) std::fprintf(stderr, "skarvel-tool image: xorriso failed (exit status %d)\n", status);
        return 1;
    }
    try {
        output->commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool image: %s\n", e.what());
        return 1;
    }
    std::printf("%s written (volume label %s)\n", out.c_str(), label.c_str());
    return 0;
}

}  // namespace skarvel::tool
