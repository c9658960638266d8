// skarvel-tool check DIR: what will go wrong or look wrong when the program
// shows the collection in DIR. Exit status 0: nothing found; 1: problems;
// 2: the command was called wrongly.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include "tools/check_collection.h"
#include "tools/commands.h"

namespace skarvel::tool {
namespace {

int usage() {
    std::fputs("usage: skarvel-tool check DIR  (DIR: the collection's folder, holding data/ and buttons/)\n", stderr);
    return 2;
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
    for (const Problem& problem : report.problems) {
        std::printf("%s\n", format_problem(problem).c_str());
        files.insert(problem.file);
        if (problem.warning) ++warnings;
    }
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
