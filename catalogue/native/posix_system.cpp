// native_system.h on Linux.
#include "catalogue/native/native_system.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "catalogue/native/native_files.h"

namespace skarvel::native {

// Gives the Linux answers: names match byte for byte, mode bits mark programs, and the streams
// need no change. Process usage is read from /proc.
bool file_system_ignores_case() { return false; }

bool same_name_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }

bool modes_mark_programs() { return true; }

// The kind is tested too, because X_OK on a folder only means it may be entered.
bool is_runnable_program(const std::filesystem::path& path) {
    const std::optional<FileFacts> st = file_facts(path);
    return st && st->kind == FileKind::regular && ::access(path.c_str(), X_OK) == 0;
}

std::string_view program_suffix() { return ""; }

void binary_standard_streams() {}

ProcessUsage process_usage() {
    ProcessUsage usage;
    std::ifstream status("/proc/self/status");
    // The number starts after the six characters of the label; strtol skips the blanks and stops
    // at the unit, so "VmRSS:   5120 kB" gives 5120.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) usage.resident_kb = std::strtol(line.c_str() + 6, nullptr, 10);
    if (DIR* dir = opendir("/proc/self/fd")) {
        int fds = 0;
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++fds;
        closedir(dir);
        usage.open_files = fds - 1;  // the listing's own
    }
    return usage;
}

}  // namespace skarvel::native
