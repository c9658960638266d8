// Reading a collection as the program will and listing what will go wrong
// or look wrong: the engine of `skarvel-tool check`.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace skarvel::tool {

struct Problem {
    std::string file;  // relative to the collection's folder, with '/'
    int line = 0;      // 0 when the problem belongs to no line
    bool warning = false;
    std::string message;

    bool operator<(const Problem& o) const {
        return std::tie(file, line, warning, message) < std::tie(o.file, o.line, o.warning, o.message);
    }
};

struct CheckReport {
    std::vector<Problem> problems;  // sorted by file, line, message
    std::size_t files_checked = 0;
};

// Where a name written for Windows leads, from the collection's folder:
// `path` is empty when nothing is there; `case_only` when the program gets
// there only by ignoring letter case (the name as written does not exist).
struct Located {
    std::optional<std::filesystem::path> path;
    bool case_only = false;
};
Located locate(std::string_view name, const std::filesystem::path& root);

// Checks the collection whose root (the program's folder, holding data/ and
// buttons/) is `root`. Names in the catalogue are resolved against `root`, as
// the program resolves them against its current directory; for the time of
// the check the current directory is `root`. Nothing is written.
CheckReport check_collection(const std::filesystem::path& root);

// True when `dir` has no data/ folder but holds catalogue files itself: the
// catalogue folder given where its parent was meant.
bool looks_like_catalogue_folder(const std::filesystem::path& dir);

// Why `dir` cannot be a collection's folder (missing, not a folder, the
// catalogue folder itself, no data/ in it), or nothing when it can.
std::optional<std::string> not_a_collection(const std::string& dir);

// "FILE:LINE: error: message", or "FILE: warning: message" without a line.
std::string format_problem(const Problem& problem);

}  // namespace skarvel::tool
