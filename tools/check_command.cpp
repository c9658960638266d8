// skarvel-tool check DIR: what will go wrong or look wrong when the program
// shows the collection in DIR. Exit status 0: nothing found; 1: problems;
// 2: the command was called wrongly.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "tools/check_collection.h"
#include "tools/commands.h"

namespace skarvel::tool {
namespace {

int usage() {
    std::fputs("usage: skarvel-tool check DIR  (DIR: the collection's folder, holding data/ and buttons/)\n", stderr);
    return 2;
}

constexpr std::size_t kShownRepeats = 10;
constexpr std::size_t kLongestLine = 400;

// A line cut to a length a terminal shows (a value of megabytes would
// otherwise be printed whole).
std::string shortened(std::string line) {
    if (line.size() <= kLongestLine) return line;
    std::size_t cut = kLongestLine;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
    return line + " [...]";
}

// The same problem wherever it stands in a file: the file, whether it is a
// warning, and the message with its quoted values and numbers left out.
std::string problem_kind(const Problem& problem) {
    std::string kind = problem.file + (problem.warning ? ": warning: " : ": error: ");
    bool quoted = false;
    for (const char c : problem.message) {
        if (c == '"') {
            kind += quoted ? "\"" : "\"...";
            quoted = !quoted;
        } else if (!quoted) {
            kind += (c >= '0' && c <= '9') ? '#' : c;
        }
    }
    return kind;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int check(int argc, char** argv) {
    if (argc != 1 || argv[0][0] == '\0' || (argv[0][0] == '-' && argv[0][1] != '\0')) return usage();
    const char* dir = argv[0];
    struct stat st {};
    if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "skarvel-tool check: %s is not a folder\n", dir);
        return usage();
    }
    if (looks_like_catalogue_folder(dir)) {
        std::fprintf(stderr, "skarvel-tool check: %s looks like the catalogue folder; give its parent\n", dir);
        return 2;
    }
    CheckReport report;
    try {
        report = check_collection(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool check: %s\n", e.what());
        return 2;
    }
    std::set<std::string> files;
    std::size_t warnings = 0;
    // A problem repeated all over a large catalogue is shown a few times, then
    // counted: the output stays readable whatever the collection holds.
    std::map<std::string, std::size_t> seen;
    std::vector<std::string> kinds;
    for (const Problem& problem : report.problems) {
        const std::string kind = problem_kind(problem);
        const std::size_t count = ++seen[kind];
        if (count == 1) kinds.push_back(kind);
        if (count <= kShownRepeats) std::printf("%s\n", shortened(format_problem(problem)).c_str());
        files.insert(problem.file);
        if (problem.warning) ++warnings;
    }
    for (const std::string& kind : kinds)
        if (seen[kind] > kShownRepeats)
            std::printf("... and %zu more like: %s\n", seen[kind] - kShownRepeats, shortened(kind).c_str());
    const std::string checked = plural(report.files_checked, "file", "files") + " checked";
    if (report.problems.empty()) {
        std::printf("no problems (%s)\n", checked.c_str());
        return 0;
    }
    const std::size_t errors = report.problems.size() - warnings;
    std::printf("%s (%s, %s) in %s (%s)\n", plural(report.problems.size(), "problem", "problems").c_str(),
                plural(errors, "error", "errors").c_str(), plural(warnings, "warning", "warnings").c_str(),
                plural(files.size(), "file", "files").c_str(), checked.c_str());
    return 1;
}

}  // namespace skarvel::tool
