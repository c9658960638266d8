// What else differs between Linux and Windows for the program and its tool,
// beside the file calls of native_files.h: how names match, what marks a
// file as a program, the standard streams and what the process holds.
// posix_system.cpp and win32_system.cpp implement it; the build takes the one
// of its platform, so nothing above asks which it is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace skarvel::native {

// True where the file system itself finds a name in any letter case, and
// knows drive letters and both separators (Windows): the resolver then
// hands names to it as they are.
bool file_system_ignores_case();

// Whether two names of one folder are the same to a file system that
// ignores case, by its own rules (Windows's ordinal comparison).
bool same_name_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether a file's mode bits say if it may be run (POSIX), so that a
// program without them is worth a warning.
bool modes_mark_programs();

// Whether `path` is a regular file this system would run as a program.
bool is_runnable_program(const std::filesystem::path& path);

// How this system names a program file: "" on Linux, ".exe" on Windows.
std::string_view program_suffix();

// Standard output and error write bytes as given: no CR put before a line end.
void binary_standard_streams();

// What this process holds: its resident memory and the files it has open
// (Windows: its working set and handles). -1 where it cannot be told.
struct ProcessUsage {
    long resident_kb = -1;
    int open_files = -1;
};
ProcessUsage process_usage();

}  // namespace skarvel::native
